// Objects that store their properties as child nodes of an XML node: the object lists its
// stored properties with their kinds, and reads and sets each one by name.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TlqXMLNode;

enum class TlqXMLPropertyKind {
    Integer,     // up to 32 bits, held as qint32
    Int64,       // qint64
    Char,        // QChar
    Enumeration, // the ordinal as int; identifiers name the values in order (booleans: False, True)
    Single,      // floating point, held as double, written with 7 significant digits
    Double,      // 15 digits
    Extended,    // 18 digits
    Comp,        // 64-bit fixed, 18 digits
    Currency,    // 19 digits
    String,      // QString
    Set,         // members 0 ... 31 as a quint32 mask; identifiers name the members
    Object,      // another stored object, reached through storedObject()
    Variant,     // any QVariant, stored as its text
    Event,       // never stored
    Other        // never stored
};

struct TlqXMLPropertyInfo {
    QString name;
    TlqXMLPropertyKind kind = TlqXMLPropertyKind::String;
    QStringList identifiers;

    static TlqXMLPropertyInfo boolean(const QString &name)
    {
        return {name, TlqXMLPropertyKind::Enumeration, {QStringLiteral("False"), QStringLiteral("True")}};
    }
};

// What WriteObject and ReadObject need from an object.
class TlqXMLPersistent
{
public:
    virtual ~TlqXMLPersistent() = default;
    // The stored properties in declaration order.
    virtual std::vector<TlqXMLPropertyInfo> storedProperties() const = 0;
    virtual QVariant storedValue(const QString &name) const = 0;
    virtual void setStoredValue(const QString &name, const QVariant &value) = 0;
    // The object held by an Object property, or none.
    virtual TlqXMLPersistent *storedObject(const QString &) { return nullptr; }
};

// An object that also writes and reads a part of itself on its own before its properties.
class TlqXMLStorageObject : public TlqXMLPersistent
{
public:
    virtual bool StorePropertiesInXML() { return true; }
    virtual void SaveToXMLNode(TlqXMLNode *node) = 0;
    virtual void LoadFromXMLNode(TlqXMLNode *node) = 0;
};
