// How one column of a data grid shows a field of its data set: caption, width, visibility, alignment,
// display format, and whether it is a tick box or edited in place.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

namespace kalvora::widgets
{

struct GridColumn {
    enum class Kind {
        Text,     // the field's value, formatted
        CheckBox, // the field holds one of two values (1/0, "T"/"N") shown as a tick box
        Combo,    // edited in place by choosing one of pickList
    };

    // Field of the data set; empty for a tick box the grid keeps itself (not stored in any field).
    QString field;
    QString caption;
    int width = 100;
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Dates and times: a QDate/QDateTime format ("yyyy-MM-dd"). Numbers: "0.00" gives two decimals.
    QString displayFormat;
    Kind kind = Kind::Text;
    bool readOnly = true;
    QVariant checkedValue = QStringLiteral("T");
    QVariant uncheckedValue = QStringLiteral("N");
    QStringList pickList;

    static GridColumn text(const QString &field, const QString &caption, int width = 100)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        return c;
    }
    static GridColumn checkBox(const QString &field, const QString &caption, QVariant checked = 1,
                               QVariant unchecked = 0)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.kind = Kind::CheckBox;
        c.readOnly = false;
        c.alignment = Qt::AlignCenter;
        c.checkedValue = std::move(checked);
        c.uncheckedValue = std::move(unchecked);
        c.width = 40;
        return c;
    }
    static GridColumn combo(const QString &field, const QString &caption, const QStringList &choices)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.kind = Kind::Combo;
        c.readOnly = false;
        c.pickList = choices;
        return c;
    }
    GridColumn &hidden()
    {
        visible = false;
        return *this;
    }
    GridColumn &editable()
    {
        readOnly = false;
        return *this;
    }
    GridColumn &aligned(Qt::Alignment a)
    {
        alignment = a;
        return *this;
    }
    GridColumn &format(const QString &f)
    {
        displayFormat = f;
        return *this;
    }
};

// The text a column shows for a value. Without a format of its own, a NUMERIC/DECIMAL field shows as
// many decimals as its scale (12.50, not 12.5).
QString formatGridValue(const QVariant &value, const QString &displayFormat, int scale = 0);

} // namespace kalvora::widgets
