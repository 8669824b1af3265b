/*
 * Edits bound to fields of one DataSet are driven by real key events and checked against both the
 * DataSet and the database. Moving the cursor refreshes the widgets, and typing goes the other
 * way: it puts the DataSet into Edit state and writes the field, which reaches the table only on
 * post(). The lookup combo adds a second DataSet that supplies its list, while the key it stores
 * belongs to the bound rows. Row positions count from 0 and IDs from 1, so moveTo(4) is the row
 * with ID 5.
 */
#include "platform/db/db_error.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/lookup_combo.h"

#include "widgets_database.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using kalvora::db::DataSet;
using kalvora::widgets::BoundDateEdit;
using kalvora::widgets::BoundLineEdit;
using kalvora::widgets::BoundMemo;
using kalvora::widgets::DataGrid;
using kalvora::widgets::GridColumn;
using kalvora::widgets::LookupCombo;
using kalvora::widgets::test::WidgetsDatabase;

namespace
{

// Members are destroyed in reverse order: window deletes its child edits first, then rows goes,
// then db. The edits therefore never outlive the DataSet they are bound to.
struct EditsFixture : ::testing::Test {
    EditsFixture() : db(300), rows(db.openRows())
    {
        name->bind(rows.get(), QStringLiteral("NAZWA"));
        info->bind(rows.get(), QStringLiteral("INFO"));
        date->bind(rows.get(), QStringLiteral("DATA"));
        window.show();
        // Key focus works only in an active window, and the tests rely on setFocus() before
        // sending keys.
        QApplication::setActiveWindow(&window);
    }

    WidgetsDatabase db;
    std::unique_ptr<DataSet> rows;
    QWidget window;
    BoundLineEdit *name = new BoundLineEdit(&window);
    BoundMemo *info = new BoundMemo(&window);
    BoundDateEdit *date = new BoundDateEdit(&window);
};

} // namespace

TEST_F(EditsFixture, EditsShowTheCurrentRowAsTheCursorMoves)
{
    EXPECT_EQ(name->text(), QStringLiteral("N1"));
    // The row with ID n holds the name "Nn" and the date n days after 1 January 2021, so the first
    // row shows 2 January.
    EXPECT_EQ(date->date(), QDate(2021, 1, 2));
    EXPECT_TRUE(info->toPlainText().isEmpty());

    // Scrolling a grid over the same rows, far past what was fetched.
    DataGrid grid(&window);
    grid.setColumns({GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"))});
    grid.setDataSet(rows.get());
    grid.show();
    grid.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(rows->currentRow(), grid.currentIndex().row());
    // How far Ctrl+End gets depends on how many rows the grid has fetched, so the ID is read back
    // instead of assumed.
    const int id = rows->value(QStringLiteral("ID")).toInt();
    EXPECT_GT(id, 10);
    EXPECT_EQ(name->text(), QStringLiteral("N%1").arg(id));
    EXPECT_EQ(date->date(), QDate(2021, 1, 1).addDays(id));
    EXPECT_EQ(rows->state(), DataSet::State::Browse);

    // A field only shown stays read-only as the rows come and go.
    EXPECT_FALSE(name->isReadOnly());
    info->setAlwaysReadOnly(true);
    // Moving to another row refreshes the edit, which must not lift the read-only flag again.
    rows->moveTo(3);
    EXPECT_TRUE(info->isReadOnly());
    info->setFocus();
    QTest::keyClicks(info, QStringLiteral("abc"));
    EXPECT_EQ(rows->state(), DataSet::State::Browse);

    // With no open rows there is nothing to write to, so the edits empty and lock themselves.
    rows->close();
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(name->isReadOnly());
}

TEST_F(EditsFixture, TypingWritesTheFieldInEditState)
{
    rows->moveTo(4);
    name->setUpperCase(true);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("kowalski"));
    EXPECT_EQ(name->text(), QStringLiteral("KOWALSKI"));
    EXPECT_EQ(rows->state(), DataSet::State::Edit);
    EXPECT_EQ(rows->value(QStringLiteral("NAZWA")).toString(), QStringLiteral("KOWALSKI"));

    info->setFocus();
    QTest::keyClicks(info, QStringLiteral("alergia"));
    // Return adds "\n" to the widget's text but must reach the field as "\r\n"; after the post the
    // memo shows "\n" again.
    QTest::keyClick(info, Qt::Key_Return);
    info->insertPlainText(QStringLiteral("ąę")); // what an input method delivers
    EXPECT_EQ(rows->value(QStringLiteral("INFO")).toString(), QStringLiteral("alergia\r\nąę"));

    // Setting the date from code writes the field just as typing would.
    date->setBoundDate(QDate(1985, 3, 15));
    EXPECT_EQ(rows->value(QStringLiteral("DATA")).toDate(), QDate(1985, 3, 15));

    rows->post();
    EXPECT_EQ(db.stored(5, QStringLiteral("NAZWA")).toString(), QStringLiteral("KOWALSKI"));
    EXPECT_EQ(db.stored(5, QStringLiteral("INFO")).toString(), QStringLiteral("alergia\r\nąę"));
    EXPECT_EQ(db.stored(5, QStringLiteral("DATA")).toDate(), QDate(1985, 3, 15));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("alergia\nąę"));

    // Emptying an edit leaves the field null, which required-field checks look for.
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_TRUE(rows->field(QStringLiteral("NAZWA")).isNull());
    // cancel() brings back the value posted above, not the one the row was first loaded with.
    rows->cancel();
    EXPECT_EQ(name->text(), QStringLiteral("KOWALSKI"));

    // No more characters than NAZWA VARCHAR(30) holds, so the post cannot fail on length.
    name->selectAll();
    // 35 characters are typed and 30 are kept; they arrive as capitals because setUpperCase() is
    // still on.
    QTest::keyClicks(name, QString(35, QLatin1Char('x')));
    EXPECT_EQ(rows->value(QStringLiteral("NAZWA")).toString(), QString(30, QLatin1Char('X')));
    rows->post();
}

TEST_F(EditsFixture, LookupComboFillsAgainAfterAListThatFailedToLoad)
{
    // The second dictionary row cannot be computed, so fetching the whole list raises.
    DataSet dictionary(db.transaction());
    // For ID_KASA 2 the divisor is 2 - 2 = 0. The first row gives 1 / -1, so open() itself
    // succeeds and the error appears only when the combo reads on.
    dictionary.setSelectSql(
        QStringLiteral("SELECT ID_KASA, KOD, NAZWA, 1 / (ID_KASA - 2) AS X FROM SL_KASA ORDER BY ID_KASA"));
    dictionary.open();
    LookupCombo combo(&window);
    EXPECT_THROW(combo.setListSource(&dictionary, QStringLiteral("ID_KASA"), {QStringLiteral("KOD")}),
                 kalvora::db::DbError);

    // setListSource() is not called again: the combo must have stayed attached to the DataSet in
    // spite of the exception, so that reopening it fills the list.
    dictionary.setSelectSql(QStringLiteral("SELECT ID_KASA, KOD, NAZWA FROM SL_KASA ORDER BY ID_KASA"));
    dictionary.open();
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("K3"));
}

TEST_F(EditsFixture, LookupComboShowsTheDictionaryAndStoresTheKey)
{
    auto dictionary = db.openDictionary();
    LookupCombo combo(&window);
    combo.setListSource(dictionary.get(), QStringLiteral("ID_KASA"),
                        {QStringLiteral("KOD"), QStringLiteral("NAZWA")});
    combo.bind(rows.get(), QStringLiteral("KASA_ID"));
    combo.setDropDownRows(10);
    combo.setDropDownWidth(600);
    combo.show();

    ASSERT_EQ(combo.count(), 3);
    // The listed fields are joined with two spaces to form the entry.
    EXPECT_EQ(combo.itemText(0), QStringLiteral("K1  Kasa 1"));
    // ID 1 holds KASA_ID 2.
    EXPECT_EQ(combo.keyValue().toInt(), 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("K2  Kasa 2"));
    rows->moveTo(1);
    EXPECT_EQ(combo.keyValue().toInt(), 3);

    combo.setFocus();
    // Up goes from K3 to K2, and the new key 2 is written to the field at once, which starts the
    // edit.
    QTest::keyClick(&combo, Qt::Key_Up); // a key press chooses like the list does
    EXPECT_EQ(combo.keyValue().toInt(), 2);
    EXPECT_EQ(rows->state(), DataSet::State::Edit);
    EXPECT_EQ(rows->value(QStringLiteral("KASA_ID")).toInt(), 2);
    rows->post();
    EXPECT_EQ(db.stored(2, QStringLiteral("KASA_ID")).toInt(), 2);

    // A key no entry has shows nothing; a default set in code is written.
    rows->edit();
    rows->setValue(QStringLiteral("KASA_ID"), 99);
    // 99 is not in the dictionary, so the combo must deselect rather than keep showing the
    // previous entry.
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setKeyValue(1);
    EXPECT_EQ(rows->value(QStringLiteral("KASA_ID")).toInt(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("K1  Kasa 1"));
}
