// What the rich-text tests share: the samples under data/, the raw text
// of a document, and the character format found at a piece of text.
#pragma once

#include "support/fixtures.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace kalvora::richtext::test
{

inline QByteArray sample(const QString &name)
{
    QFile file(::kalvora::test::sourceFile(QStringLiteral("platform/richtext/data/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The blocks' own text joined by '\n': unlike toPlainText() it keeps
// non-breaking spaces and line separators as they are.
inline QString rawText(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines.join(u'\n');
}

// A cursor selecting the first occurrence of the text; fails the test when absent.
inline QTextCursor find(const QTextDocument &doc, const QString &text)
{
    QTextCursor c = doc.find(text);
    EXPECT_FALSE(c.isNull()) << "text not found: " << text.toStdString();
    return c;
}

// The format of the first character of the text.
inline QTextCharFormat formatAt(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = find(doc, text);
    if (found.isNull())
        return {};
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

inline QTextBlockFormat blockFormatAt(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = find(doc, text);
    return found.isNull() ? QTextBlockFormat() : found.blockFormat();
}

inline QString familyOf(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

inline bool isBold(const QTextCharFormat &f)
{
    return f.fontWeight() >= QFont::DemiBold;
}

} // namespace kalvora::richtext::test
