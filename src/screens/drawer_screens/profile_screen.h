#pragma once

#include "app/load_status.h"
#include "app/screen.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// The signed-in student's name and e-mail address, the interface language, and the way to the
// password change. It loads the current user itself.
class ProfileScreen final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileScreenState)
    QML_UNCREATABLE("a screen is opened by the program")
    // The current user: Loaded shows the form.
    Q_PROPERTY(qiro::LoadStatus::Value loadState READ loadState NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(bool nameAccepted READ nameAccepted NOTIFY changed)
    Q_PROPERTY(bool emailAccepted READ emailAccepted NOTIFY changed)
    Q_PROPERTY(bool updating READ updating NOTIFY changed)
    // The data saver: on, a lesson without a chosen quality plays its lowest rendition. Stored
    // as the switch turns, apart from the form's confirm.
    Q_PROPERTY(bool dataSaver READ dataSaver WRITE setDataSaver NOTIFY dataSaverChanged)
    // The most characters the student may type into the name field.
    Q_PROPERTY(int nameTypingLimit READ nameTypingLimit CONSTANT)

public:
    static constexpr int kMaxNameLength = 18;

    explicit ProfileScreen(MyApp &app, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] LoadStatus::Value loadState() const { return m_loadState; }
    [[nodiscard]] QString fullName() const { return m_fullName; }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] static QStringList languages() { return {QStringLiteral("ar"), QStringLiteral("en")}; }
    [[nodiscard]] bool nameAccepted() const { return m_nameAccepted; }
    [[nodiscard]] bool emailAccepted() const { return m_emailAccepted; }
    [[nodiscard]] bool updating() const { return m_updating; }
    [[nodiscard]] static int nameTypingLimit() { return kMaxNameLength; }
    [[nodiscard]] bool dataSaver() const { return m_dataSaver; }
    void setDataSaver(bool on);

    // The drop-down's choice; nothing else happens until confirm.
    void setLanguage(const QString &code);
    // The name field's edit. The length limit is for typing: a loaded name that is already
    // longer stays whole and may be shortened, but no edit makes a name longer than the limit
    // grow. A refused edit leaves the full name as it was and yields false (the field then shows
    // the full name again).
    Q_INVOKABLE bool setFullNameInput(const QString &text);
    Q_INVOKABLE void setEmailInput(const QString &text);
    // Stores and applies the language, then checks the fields and sends the change.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void closeScreen();

Q_SIGNALS:
    void changed();
    void dataSaverChanged();
    void flowFinished();

private:
    enum Flows
    {
        LoadFlow,
        UpdateFlow
    };

    void initLanguage();
    QCoro::Task<> getUserInfo();
    QCoro::Task<> updateUserInfo();

    MyApp &m_app;
    LoadStatus::Value m_loadState = LoadStatus::Waiting;
    bool m_loaded = false;
    QString m_fullName;
    QString m_phoneNumber;
    QString m_email;
    QString m_language;
    bool m_nameAccepted = true;
    bool m_emailAccepted = true;
    bool m_updating = false;
    bool m_dataSaver = false;
};

} // namespace qiro
