/*
 * Adds or edits one diagnosis, a code with its description, in fields bound straight to a dataset
 * holding that entry. zaladuj_dane must be called before the dialog is used: ID 0 appends a new
 * row, another ID opens the stored one, and the length limits are settled there. A_zapisz checks
 * the values with dane_poprawne, which may trim the code, and then posts and commits. The
 * before-post hook leaves the key and the code in NOWY_ID and KOD for the caller, and a failed
 * save closes with Abort, which sets it apart from a cancel.
 */
#include "visits/rozpoznanie_edycja.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/przyciski_dialogu.h"
#include "core/zapytania.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "visits/import_icd10.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kalvora::visits
{

namespace
{

const QString selectRozpoznanie = QStringLiteral("SELECT a.ID_ROZPOZNANIE, a.KOD, a.OPIS, a.STAN\n"
                                                 "FROM ROZPOZNANIE a\n"
                                                 "where a.ID_ROZPOZNANIE = :ROZPOZNANIE");
// STAN is left out here and in the update, so a new row gets whatever the database gives it and an
// edit keeps the stored value.
const QString insertRozpoznanie = QStringLiteral("insert into ROZPOZNANIE\n"
                                                 "  (ID_ROZPOZNANIE, KOD, OPIS)\n"
                                                 "values\n"
                                                 "  (:ID_ROZPOZNANIE, :KOD, :OPIS)");
const QString modifyRozpoznanie = QStringLiteral("update ROZPOZNANIE\n"
                                                 "set\n"
                                                 "  KOD = :KOD,\n"
                                                 "  OPIS = :OPIS\n"
                                                 "where\n"
                                                 "  ID_ROZPOZNANIE = :OLD_ID_ROZPOZNANIE");

} // namespace

TF_rozpoznanie_edycja::TF_rozpoznanie_edycja(QWidget *parent)
    : QDialog(parent), tr_rozpoznanie(core::Baza->IB_Baza), p_rozpoznanie(tr_rozpoznanie, this)
{
    setObjectName(QStringLiteral("F_rozpoznanie_edycja"));
    setWindowTitle(QStringLiteral("Definicja ICD10"));
    setModal(true);
    p_rozpoznanie.setObjectName(QStringLiteral("p_rozpoznanie"));
    p_rozpoznanie.setSelectSql(selectRozpoznanie);
    p_rozpoznanie.setInsertSql(insertRozpoznanie);
    p_rozpoznanie.setModifySql(modifyRozpoznanie);
    // The key is drawn as the row is appended, so that the dialog knows it before the save.
    p_rozpoznanie.setGeneratorField(QStringLiteral("ID_ROZPOZNANIE"), QStringLiteral("GEN_ROZPOZNANIE"),
                                    db::DataSet::GeneratorApply::OnNewRecord);
    // Both values are copied before the post, so they are filled even if the save then fails; the
    // dialog's result tells whether the entry was stored.
    p_rozpoznanie.setBeforePost([this](db::DataSet &q) {
        NOWY_ID = q.field(QStringLiteral("ID_ROZPOZNANIE")).toInt();
        KOD = q.field(QStringLiteral("KOD")).toString();
    });
    zbuduj_okno();
}

TF_rozpoznanie_edycja::~TF_rozpoznanie_edycja()
{
    core::zatwierdz_przy_zamknieciu({{"tr_rozpoznanie", &tr_rozpoznanie}});
}

void TF_rozpoznanie_edycja::zbuduj_okno()
{
    resize(520, 260);
    auto *layout = new QVBoxLayout(this);
    auto *etykietaKodu = new QLabel(QStringLiteral("KOD"), this);
    E_kod = new widgets::BoundLineEdit(this);
    E_kod->setObjectName(QStringLiteral("E_kod"));
    // A starting limit only: zaladuj_dane widens it for reading and then sets the one that fits
    // the entry.
    E_kod->setMaxLength(najdluzszy_kod);
    E_kod->bind(&p_rozpoznanie, QStringLiteral("KOD"));
    etykietaKodu->setBuddy(E_kod);
    auto *etykietaOpisu = new QLabel(QStringLiteral("Opis"), this);
    M_opis = new widgets::BoundMemo(this);
    M_opis->setObjectName(QStringLiteral("M_opis"));
    M_opis->setMaxLength(najdluzszy_opis);
    // A multi-line field would otherwise take Tab as text, and the keyboard could not leave it for
    // the buttons.
    M_opis->setTabChangesFocus(true);
    M_opis->bind(&p_rozpoznanie, QStringLiteral("OPIS"));
    etykietaOpisu->setBuddy(M_opis);
    layout->addWidget(etykietaKodu);
    layout->addWidget(E_kod);
    layout->addWidget(etykietaOpisu);
    layout->addWidget(M_opis, 1);

    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
}

bool TF_rozpoznanie_edycja::zaladuj_dane(int ID)
{
    // For an edit this is already the final key. For a new entry it stays 0 until the before-post
    // hook puts the drawn key here.
    NOWY_ID = ID;
    // Room for the whole stored entry while it is shown; the limits close in once it is known.
    E_kod->setMaxLength(najdluzszy_kod_icd10);
    M_opis->setMaxLength(najdluzszy_opis_icd10);
    // The query runs for ID 0 as well, because the dataset has to be open before a row can be
    // appended.
    if (!core::otworz_z_parametrem(ID, p_rozpoznanie))
        return false;
    if (ID != 0) {
        // The entry may have gone since the dictionary was read.
        if (p_rozpoznanie.isEmpty())
            return false;
        // A stored code no longer than najdluzszy_kod gets that as its limit. A longer one gets
        // its own length, capped at najdluzszy_kod_icd10, so it can be saved again but not made
        // longer. The description follows the same rule.
        limit_kodu = qBound(najdluzszy_kod, int(p_rozpoznanie.field(QStringLiteral("KOD")).toString().size()),
                            najdluzszy_kod_icd10);
        limit_opisu =
            qBound(najdluzszy_opis, int(p_rozpoznanie.field(QStringLiteral("OPIS")).toString().size()),
                   najdluzszy_opis_icd10);
        p_rozpoznanie.edit();
        setWindowTitle(QStringLiteral("Edycja rozpoznania"));
    } else {
        // A new entry has no stored length to respect, so this branch leaves both limits as they
        // are.
        p_rozpoznanie.append();
        setWindowTitle(QStringLiteral("Dodanie rozpoznania"));
    }
    // Lowering the maximum length cuts text that is already in the field, so the limits are
    // applied after loading and take the stored lengths into account.
    E_kod->setMaxLength(limit_kodu);
    M_opis->setMaxLength(limit_opisu);
    E_kod->setFocus();
    return p_rozpoznanie.isOpen();
}

// Checks the code first and then the description, stopping at the first problem with a message and
// the focus on that field. Lengths are measured without the surrounding spaces.
bool TF_rozpoznanie_edycja::dane_poprawne()
{
    const QString kod = p_rozpoznanie.field(QStringLiteral("KOD")).toString().trimmed();
    const QString opis = p_rozpoznanie.field(QStringLiteral("OPIS")).toString().trimmed();
    // Always returns false, so that a check can show the message, move the focus and refuse in a
    // single return.
    const auto odmow = [](QWidget *pole, const QString &tekst) {
        core::komunikat(tekst, QStringLiteral("O"));
        pole->setFocus();
        return false;
    };
    if (kod.isEmpty())
        return odmow(E_kod, QStringLiteral("Wpisz kod rozpoznania."));
    if (kod.size() > limit_kodu)
        return odmow(E_kod, QStringLiteral("Kod rozpoznania może mieć najwyżej %1 znaków.").arg(limit_kodu));
    if (opis.isEmpty())
        return odmow(M_opis, QStringLiteral("Wpisz opis rozpoznania."));
    if (opis.size() > limit_opisu)
        return odmow(M_opis,
                     QStringLiteral("Opis rozpoznania może mieć najwyżej %1 znaków.").arg(limit_opisu));
    // Spaces around the code would hide it from a search that begins with its first letter.
    if (kod != p_rozpoznanie.field(QStringLiteral("KOD")).toString())
        p_rozpoznanie.setValue(QStringLiteral("KOD"), kod);
    // By now the code is stored trimmed: " A00 " has become "A00". The write is skipped when
    // nothing differs.
    return true;
}

// A row in Browse state has nothing to post. Refused values keep the dialog open for correction,
// while an error from the save itself closes it.
void TF_rozpoznanie_edycja::A_zapisz()
{
    if (!p_rozpoznanie.isOpen() || p_rozpoznanie.state() == db::DataSet::State::Browse)
        return;
    if (!dane_poprawne())
        return;
    if (core::zapisz_rekord_wlasny(p_rozpoznanie))
        accept();
    else
        done(Abort);
}

void TF_rozpoznanie_edycja::A_Anuluj()
{
    // The row is never posted on this path, so the commit in the destructor writes nothing of what
    // was typed.
    reject();
}

} // namespace kalvora::visits
