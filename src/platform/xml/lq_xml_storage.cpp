// Storing an object's properties as child nodes, one per property, and string lists as
// the children "i" of a child "Items".
#include "platform/xml/lq_xml_storage.h"

#include "platform/xml/lq_xml.h"

#include <QLocale>
#include <QRegularExpression>

namespace
{

using Kind = TlqXMLPropertyKind;

// Gives the digit count for the 'g' format in textOf's default branch, where Currency takes the
// 19. Seven digits hide the noise of a widened float: 0.1 held as a float is 0.100000001490116 as
// a double, and comes out as "0.1" again.
int significantDigits(Kind kind)
{
    switch (kind) {
    case Kind::Single:
        return 7;
    case Kind::Double:
        return 15;
    case Kind::Extended:
    case Kind::Comp:
        return 18;
    default:
        return 19;
    }
}

// Numbers are written through QString::number, which uses a point whatever the user's locale. The
// stored text is thus the same on every machine, and valueOf swaps the point for the local one
// when reading.
QString textOf(const TlqXMLPropertyInfo &info, const QVariant &value)
{
    switch (info.kind) {
    case Kind::Integer:
        return QString::number(value.toInt());
    case Kind::Int64:
        return QString::number(value.toLongLong());
    case Kind::Char: {
        const QChar c = value.value<QChar>();
        // A null character becomes empty text, and valueOf turns empty text back into a null
        // QChar.
        return c.isNull() ? QString() : QString(c);
    }
    case Kind::Enumeration: {
        const int ordinal = value.toInt();
        // An ordinal outside the identifier list is stored as empty text rather than read past the
        // end.
        return ordinal >= 0 && ordinal < info.identifiers.size() ? info.identifiers[ordinal] : QString();
    }
    case Kind::Set: {
        const quint32 mask = value.toUInt();
        QStringList members;
        // The 32 limit keeps the shift within the mask's width. With identifiers a, b, c a mask of
        // 5 gives "[a,c]", and an empty mask gives "[]".
        for (int bit = 0; bit < 32 && bit < info.identifiers.size(); ++bit) {
            if (mask & (quint32(1) << bit))
                members << info.identifiers[bit];
        }
        return u'[' + members.join(u',') + u']';
    }
    case Kind::String:
    case Kind::Variant:
        return value.toString();
    default:
        return QString::number(value.toDouble(), 'g', significantDigits(info.kind));
    }
}

// Returns false when the stored text leaves the property as it was.
bool valueOf(const TlqXMLPropertyInfo &info, const QString &text, QVariant &value)
{
    switch (info.kind) {
    case Kind::Integer: {
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        // Unreadable text such as "12x" counts as 0 and is still stored; it does not leave the old
        // value in place.
        value = ok ? v : 0;
        return true;
    }
    case Kind::Int64: {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok, 10);
        value = ok ? v : 0LL;
        return true;
    }
    case Kind::Char:
        value = text.isEmpty() ? QChar() : text[0];
        return true;
    case Kind::Enumeration: {
        for (int i = 0; i < info.identifiers.size(); ++i) {
            // Names match without regard to case, so "true" selects ordinal 1 of a boolean. An
            // unknown name returns false and the property keeps its value.
            if (info.identifiers[i].compare(text, Qt::CaseInsensitive) == 0) {
                value = i;
                return true;
            }
        }
        return false;
    }
    case Kind::Set: {
        // Whitespace, commas and brackets all separate members, so "[a, c]" splits into a and c,
        // which gives mask 1 | 4 = 5. Unknown members are skipped.
        static const QRegularExpression separators(QStringLiteral("[\\s,\\[\\]]+"));
        quint32 mask = 0;
        for (const QString &member : text.split(separators, Qt::SkipEmptyParts)) {
            const int bit = int(info.identifiers.indexOf(member));
            if (bit >= 0 && bit < 32)
                mask |= quint32(1) << bit;
        }
        value = mask;
        return true;
    }
    case Kind::String:
    case Kind::Variant:
        value = text;
        return true;
    default: {
        const QLocale locale;
        QString local = text;
        // QLocale parses with the local decimal point, so under a comma locale a stored "1.5" has
        // to become "1,5" first.
        local.replace(QLatin1StringView("."), locale.decimalPoint());
        bool ok = false;
        const double v = locale.toDouble(local, &ok);
        // Empty text fails here too. The exception leaves ReadObject midway, with the properties
        // before this one already set.
        if (!ok)
            throw TlqXMLError(
                ("Wartość \"" + text + "\" właściwości " + info.name + " nie jest liczbą").toStdString());
        value = v;
        return true;
    }
    }
}

bool isStored(Kind kind)
{
    return kind != Kind::Event && kind != Kind::Other;
}

} // namespace

// The object's own part is written first, and StorePropertiesInXML can then end the work before
// the property loop. A null object leaves the node untouched.
void TlqXMLNode::WriteObject(TlqXMLPersistent *obj)
{
    if (!obj)
        return;
    if (auto *own = dynamic_cast<TlqXMLStorageObject *>(obj)) {
        own->SaveToXMLNode(this);
        if (!own->StorePropertiesInXML())
            return;
    }
    for (const TlqXMLPropertyInfo &info : obj->storedProperties()) {
        if (!isStored(info.kind))
            continue;
        TlqXMLNode *child = NodeByName(info.name, true, nNormal, false);
        if (info.kind == Kind::Object) {
            // storedObject may return null, as its default does; the nested call then returns at
            // once and the child node stays empty.
            child->WriteObject(obj->storedObject(info.name));
            continue;
        }
        child->setValue(textOf(info, obj->storedValue(info.name)));
    }
}

void TlqXMLNode::ReadObject(TlqXMLPersistent *obj)
{
    if (!obj)
        return;
    if (auto *own = dynamic_cast<TlqXMLStorageObject *>(obj)) {
        own->LoadFromXMLNode(this);
        if (!own->StorePropertiesInXML())
            return;
    }
    for (const TlqXMLPropertyInfo &info : obj->storedProperties()) {
        if (!isStored(info.kind))
            continue;
        TlqXMLNode *child = NodeByName(info.name, false, nNormal, false);
        // A property without a node keeps its current value, so a document holding fewer
        // properties can still be read.
        if (!child)
            continue;
        if (info.kind == Kind::Object) {
            child->ReadObject(obj->storedObject(info.name));
            continue;
        }
        QVariant value;
        if (valueOf(info, child->Value(), value))
            obj->setStoredValue(info.name, value);
    }
}

// Strings go in as one node each, in list order, with duplicates and empty strings kept.
void TlqXMLNode::WriteStrings(const QStringList &ss)
{
    TlqXMLNode *items = NodeByName(QStringLiteral("Items"), true, nNormal, false);
    for (const QString &s : ss)
        items->Append(QStringLiteral("i"), QStringView(s), nNormal);
}

// Strings are added to what `ss` already holds; a caller wanting just the stored ones must pass an
// empty list. Children are taken by position, whatever their names.
void TlqXMLNode::ReadStrings(QStringList &ss)
{
    TlqXMLNode *items = NodeByName(QStringLiteral("Items"), true, nNormal, false);
    for (int i = 0; i < items->Count(); ++i)
        ss << items->NodeByIndex(i)->Value();
}
