// TR_opis, the rich-text editing frame of visit descriptions and their templates:
// a formatting toolbar over the editing area, centred in its window by a margin panel.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QWidget>

class QAction;
class QActionGroup;
class QFontComboBox;
class QIODevice;
class QSpinBox;
class QTextCharFormat;
class QToolBar;

namespace kalvora::richtext
{
class RichTextEdit;
}

class TR_opis : public QWidget
{
    Q_OBJECT
public:
    static constexpr int szerokosc_kolumny = 772;
    static constexpr int szerokosc_edytora = 752;
    static constexpr int margines_tekstu = 25;

    explicit TR_opis(QWidget *parent = nullptr);

    // Replaces the whole content with the stream's document (RTF, else plain
    // text; an empty stream leaves the area empty) and shows the caret's font in
    // the toolbar. `ekran` is accepted for the callers' sake and not used.
    bool zaladuj_dena(QIODevice &pamiec, int ekran);

    // Centres the editor column in an available width of `ekran` pixels.
    void ustaw_wielkosc(int ekran);

    // The whole content as RTF; empty when the area holds no line at all, so
    // that an untouched empty description stores no document.
    QByteArray zapisz_rtf() const;

    // Puts an RTF fragment (a template) in place of the selection, or at the
    // caret; the caret ends after the inserted text.
    void wstaw_rtf(QByteArrayView fragment);

    // The format of the text about to be typed at the caret.
    void ustaw_format_pisania(const QTextCharFormat &format);

    kalvora::richtext::RichTextEdit *edytor() const { return RE_opis; }

    // True while the toolbar is being brought in line with the selection, so
    // that its own change signals do not write back into the text.
    bool FUpdating = false;
    // True while a document is being loaded.
    bool wgrywanie = false;

    QWidget *P_margines = nullptr;
    QWidget *P_kolumna = nullptr;
    QToolBar *TB_pasek = nullptr;
    QAction *A_pogrubienie = nullptr;
    QAction *A_kursywa = nullptr;
    QAction *A_podkreslenie = nullptr;
    QAction *A_przekreslenie = nullptr;
    QAction *A_do_lewej = nullptr;
    QAction *A_do_srodka = nullptr;
    QAction *A_do_prawej = nullptr;
    QFontComboBox *CB_czcionka = nullptr;
    QSpinBox *SE_rozmiar = nullptr;
    kalvora::richtext::RichTextEdit *RE_opis = nullptr;

private:
    QAction *dodaj_przelacznik(const QString &tekst, const QString &nazwa, const QKeySequence &skrot);
    void zbuduj_pasek();
    void uaktualnij_pasek();
    void zastosuj(const QTextCharFormat &format);
    void wyrownaj(Qt::Alignment wyrownanie, bool wlaczony);

    QActionGroup *G_wyrownanie = nullptr;
};
