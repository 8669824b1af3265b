/*
 * Routes message boxes, file dialogs and the current time through three replaceable functions.
 * Each handler sits in its own function-local static and starts empty; while it is empty, the real
 * Qt box, dialog or clock is used. The setters swap a handler in and hand back the old one, so a
 * caller can restore it later, as ScriptedMessages does over its lifetime.
 */
#include "core/seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>

namespace kalvora::core
{
namespace
{

MessageHandler &messageHandler()
{
    static MessageHandler handler;
    return handler;
}

FileDialogHandler &fileDialogHandler()
{
    static FileDialogHandler handler;
    return handler;
}

ClockHandler &clockHandler()
{
    static ClockHandler handler;
    return handler;
}

// Walks the button bits upwards and returns the lowest one set, so Ok|Retry gives Ok; no bits give
// NoButton.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton showMessage(const MessageRequest &request)
{
    if (messageHandler())
        return messageHandler()(request);
    // Texts keep the CR line breaks they were written with; the box shows them as line breaks.
    QString text = request.text;
    // The pairs go first: "a\r\nb" becomes one line break, whereas replacing the single CR first
    // would leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(request.icon, request.caption, text, request.buttons, QApplication::activeWindow());
    for (const auto &[button, caption] : request.buttonTexts)
        if (QAbstractButton *b = box.button(button))
            b->setText(caption);
    box.setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box.exec());
}

MessageHandler setMessageHandler(MessageHandler handler)
{
    return std::exchange(messageHandler(), std::move(handler));
}

ScriptedMessages::ScriptedMessages()
{
    // The handler captures this, so the object must stay in place until its destructor swaps the
    // handler out.
    previous = setMessageHandler([this](const MessageRequest &request) {
        shown.push_back(request);
        if (!answers.empty()) {
            const auto button = answers.front();
            answers.pop_front();
            return button;
        }
        ++unanswered;
        if (request.buttons & QMessageBox::No)
            return QMessageBox::No;
        if (request.buttons & QMessageBox::Cancel)
            return QMessageBox::Cancel;
        return firstButton(request.buttons);
    });
}

ScriptedMessages::~ScriptedMessages()
{
    // Puts back whatever was installed before, so nested objects must end in the reverse order of
    // their making.
    setMessageHandler(std::move(previous));
}

QString chooseFile(const FileDialogRequest &request)
{
    if (fileDialogHandler())
        return fileDialogHandler()(request);
    switch (request.kind) {
    case FileDialogKind::Open:
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.directory,
                                            request.filter);
    case FileDialogKind::Save:
        return QFileDialog::getSaveFileName(request.parent, request.caption, request.directory,
                                            request.filter);
    case FileDialogKind::Folder:
        return QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
    }
    return {};
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    return std::exchange(fileDialogHandler(), std::move(handler));
}

QDateTime currentDateTime()
{
    return clockHandler() ? clockHandler()() : QDateTime::currentDateTime();
}

QDate currentDate()
{
    // Goes through currentDateTime so that a handler set by setClock governs the date as well.
    return currentDateTime().date();
}

ClockHandler setClock(ClockHandler handler)
{
    return std::exchange(clockHandler(), std::move(handler));
}

} // namespace kalvora::core
