// The points where the program meets a person or the wall clock: message boxes, file dialogs and the
// current time. Each goes through a replaceable function so that tests answer without a person.
#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace kalvora::core
{

// ---- message boxes ------------------------------------------------------------------------------

struct MessageRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Captions of the program's own in place of the standard ones ("Wróć" for Cancel).
    std::vector<std::pair<QMessageBox::StandardButton, QString>> buttonTexts = {};
};

using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

// Shows a modal box owned by the application (or hands it to the installed handler) and returns the
// button pressed.
QMessageBox::StandardButton showMessage(const MessageRequest &request);

// Installs a handler in place of real boxes; an empty one restores them. Returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);

// Answers boxes from a queue and records every box shown while it lives. A box with no queued answer
// gets No when it offers No, else Cancel when it offers Cancel, otherwise its first button; tests check
// `shown` and `unanswered`.
class ScriptedMessages
{
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    void answer(QMessageBox::StandardButton button) { answers.push_back(button); }

    std::vector<MessageRequest> shown;
    std::deque<QMessageBox::StandardButton> answers;
    int unanswered = 0;

private:
    MessageHandler previous;
};

// ---- file dialogs ---------------------------------------------------------------------------------

enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString filter;
};

// Returns the chosen path, empty when the dialog was cancelled.
using FileDialogHandler = std::function<QString(const FileDialogRequest &)>;

QString chooseFile(const FileDialogRequest &request);
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// ---- the clock ------------------------------------------------------------------------------------

using ClockHandler = std::function<QDateTime()>;

// The local date and time everything that stamps or compares dates asks for.
QDateTime currentDateTime();
QDate currentDate();
ClockHandler setClock(ClockHandler handler);

} // namespace kalvora::core
