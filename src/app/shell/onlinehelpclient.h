#pragma once

#include <QObject>
#include <memory>

// Opens the PDF documents that ship beside the program (user guide, keyboard
// shortcuts, tutorial) in the desktop's viewer.
class OnlineHelpClient : public QObject
{
    Q_OBJECT
public:
    static OnlineHelpClient* Instance();
    ~OnlineHelpClient() override;

    void showHelp();
    void showKeyboardShortcuts();
    void showTutorial();

    // The folder the documents lie under.
    QString helpPath() const;

private:
    OnlineHelpClient();
    void openDocument(const QString& relativePath);

    struct Impl;
    std::unique_ptr<Impl> d;
};
