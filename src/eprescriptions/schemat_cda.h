// The published CDA schema of the documents (the practice's copy: a folder holding extPL_r2.xsd), read
// once and used to check each document before it is signed.
#pragma once

#include <QString>
#include <QStringList>
#include <libxml/tree.h>
#include <memory>

namespace kalvora::eprescriptions
{

class SchematCda
{
public:
    // The schema of `folder` (extPL_r2.xsd in it), or null with the reason in `blad`.
    static std::shared_ptr<const SchematCda> wczytaj(const QString &folder, QString *blad);
    // The same where the practice may name no folder: `schemat` stays null for an empty `folder`;
    // false with the reason in `blad` when the named folder holds no schema.
    static bool wczytaj_jesli_podany(const QString &folder, std::shared_ptr<const SchematCda> &schemat,
                                     QString *blad);
    ~SchematCda();

    // The schema's errors in the document, each "wiersz N: ..."; empty when it conforms.
    QStringList sprawdz(xmlDoc *doc) const;
    QStringList sprawdz(const QByteArray &bytes) const;

    SchematCda(const SchematCda &) = delete;
    SchematCda &operator=(const SchematCda &) = delete;

private:
    SchematCda() = default;
    struct Dane;
    Dane *m_dane = nullptr;
};

inline constexpr const char *plikSchematu = "extPL_r2.xsd";

} // namespace kalvora::eprescriptions
