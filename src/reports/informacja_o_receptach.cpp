// The printout of issued e-prescriptions; see informacja_o_receptach.h.
#include "reports/informacja_o_receptach.h"

#include "platform/report/objects.h"
#include "platform/report/report.h"
#include "platform/report/rowsource.h"
#include "platform/report/style.h"

#include <memory>
#include <zint.h>

namespace kalvora::reports
{

namespace
{

using report::Band;
using report::Context;
using report::TextObject;

// Builds one fixed text box of the printout. The string is captured by value because the function
// runs only in prepare(), after the temporaries passed by the caller are gone.
TextObject &tekst(Band &b, const QString &nazwa, QRectF r, const QString &t, qreal pt = 10, bool bold = false)
{
    auto &o = b.add<TextObject>(nazwa, r);
    o.setText([t](const Context &) { return t; });
    o.style().font = report::font(QStringLiteral("Arial"), pt, bold);
    return o;
}

// A zint symbol owns its bitmap and must be released by ZBarcode_Delete, which frees both. Pixels
// needed afterwards therefore have to be copied out first.
struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

// Encodes the text, renders it without rotation and copies the pixels into an image of its own. If
// the symbol cannot be created, encoded or drawn, the result is a null image.
QImage kod_128(const QString &t, int modul)
{
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0;
    // At scale 1 zint draws a module two pixels wide, so the default of 3 pixels becomes scale
    // 1.5.
    symbol->scale = float(modul) / 2.0f;
    symbol->height = 20;
    const QByteArray dane = t.toLatin1();
    // Return codes below ZINT_ERROR are only warnings and still leave a usable symbol, so they do
    // not stop the drawing.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(dane.constData()),
                        int(dane.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR || !symbol->bitmap)
        return {};
    QImage obraz(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    // Copied row by row, because QImage pads its lines to four bytes while zint packs them: a
    // width of 101 pixels is 303 bytes in the bitmap but 304 in the image.
    for (int y = 0; y < symbol->bitmap_height; ++y)
        memcpy(obraz.scanLine(y), symbol->bitmap + qsizetype(y) * symbol->bitmap_width * 3,
               size_t(symbol->bitmap_width) * 3);
    return obraz;
}

// The report holds a pointer to the local rows, so prepare() has to run before this function
// returns; only the finished pages leave it.
report::PreparedReport informacja_o_receptach(const InformacjaOReceptach &i)
{
    report::Report r;
    // A width of 148 mm less two margins of 10 leaves 128, the width of the text boxes below.
    r.setPage(report::PageSetup{{148, 210}, {10, 10, 10, 10}});
    report::MemoryRows leki({QStringLiteral("LEK"), QStringLiteral("DAWKOWANIE"),
                             QStringLiteral("ODPLATNOSC"), QStringLiteral("REALIZACJA")});
    // A drug without a valid realisation date gets the date of issue, so the line is never left
    // without a day.
    for (const PozycjaInformacji &p : i.pozycje)
        leki.addRow({p.lek, QStringLiteral("D.S. ") + p.dawkowanie,
                     QStringLiteral("Odpłatność: ") + p.odplatnosc,
                     QStringLiteral("Data realizacji od: ") +
                         (p.dataRealizacji.isValid() ? p.dataRealizacji : i.dataWystawienia)
                             .toString(QStringLiteral("dd.MM.yyyy"))});
    r.addDataSet(QStringLiteral("leki"), &leki);

    Band &tytul = r.reportTitle();
    tytul.setHeight(62);
    tekst(tytul, QStringLiteral("Tytul"), QRectF(0, 0, 128, 7),
          QStringLiteral("Informacja o wystawionych receptach"), 13, true);
    tekst(tytul, QStringLiteral("Podmiot"), QRectF(0, 9, 128, 14), i.podmiot, 9);
    tekst(tytul, QStringLiteral("Lekarz"), QRectF(0, 24, 128, 5), QStringLiteral("Wystawił: ") + i.lekarz, 9);
    tekst(tytul, QStringLiteral("Pacjent"), QRectF(0, 30, 128, 5), QStringLiteral("Pacjent: ") + i.pacjent,
          9);
    tekst(tytul, QStringLiteral("Data"), QRectF(0, 36, 128, 5),
          QStringLiteral("Data wystawienia: ") + i.dataWystawienia.toString(QStringLiteral("dd.MM.yyyy")), 9);
    tekst(tytul, QStringLiteral("Kod"), QRectF(0, 43, 128, 8), QStringLiteral("Kod dostępu: ") + i.kodDostepu,
          14, true);
    tekst(tytul, QStringLiteral("Klucz"), QRectF(0, 52, 128, 5),
          QStringLiteral("Klucz pakietu: ") + i.kluczPakietu, 9);

    // One band is printed for each drug. Its four lines of 4.8 mm take 19.2 of the 20 mm; a fifth
    // would need a taller band.
    auto &pozycje = r.addDataBand(QStringLiteral("leki"), QStringLiteral("Leki"), 20);
    const QStringList pola{QStringLiteral("LEK"), QStringLiteral("DAWKOWANIE"), QStringLiteral("ODPLATNOSC"),
                           QStringLiteral("REALIZACJA")};
    for (int k = 0; k < pola.size(); ++k) {
        auto &o = pozycje.add<TextObject>(pola[k], QRectF(0, k * 4.8, 128, 4.8));
        // A copy for the lambda, which outlives this pass of the loop.
        const QString pole = pola[k];
        o.setText([pole](const Context &c) { return c.value(QStringLiteral("leki"), pole).toString(); });
        o.style().font = report::font(QStringLiteral("Arial"), 9, k == 0);
    }

    Band &stopka = r.reportSummary();
    stopka.setHeight(30);
    auto &kod = stopka.add<report::PictureObject>(QStringLiteral("KodPaskowy"), QRectF(4, 4, 120, 22),
                                                  kod_128(i.kluczPakietu));
    // Stretching the two directions separately would distort the code, so it is scaled as a whole
    // inside its box.
    kod.setFit(report::PictureFit::KeepAspect);
    return r.prepare();
}

} // namespace kalvora::reports
