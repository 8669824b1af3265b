// The rich-text editing control: a QTextEdit whose clipboard and drag-and-drop
// speak RTF, so that text copied from a word processor keeps its formatting.
#pragma once

#include <QTextEdit>

namespace kalvora::richtext
{

class RichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget *parent = nullptr);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace kalvora::richtext
