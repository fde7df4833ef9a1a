#pragma once

#include "screens/tab_page.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace qiro {

class MyApp;
class Screen;

// The third tab: who is signed in, and the menu of account pages. It sends nothing itself; it
// shows the current-user answer the main screen was given.
class MyAccountPage final : public qiro::TabPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MyAccountPageState)
    QML_UNCREATABLE("made by the main screen")
    Q_PROPERTY(int code READ code CONSTANT)
    Q_PROPERTY(QString fullName READ fullName CONSTANT)
    Q_PROPERTY(QString phoneNumber READ phoneNumber CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    // What this program fetched over the network this month, as a sentence.
    Q_PROPERTY(QString dataUsedText READ dataUsedText NOTIFY dataUsedChanged)
    // The menu entries shown, in order: each {id, titleKey, icon, danger}.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries CONSTANT)

public:
    MyAccountPage(MyApp &app, QJsonValue userResponse, RequestResult courseResponse,
                  QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] bool signedIn() const { return m_code == 200; }
    [[nodiscard]] QString fullName() const { return m_fullName; }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QVariantList menuEntries() const;
    [[nodiscard]] QString dataUsedText() const { return m_dataUsedText; }
    [[nodiscard]] QStringList menuEntryIds() const;

    // The login button: the sign-in choice dialog.
    Q_INVOKABLE void openSignInChoice();
    // A click on a menu entry, by its id.
    Q_INVOKABLE void openEntry(const QString &id);

Q_SIGNALS:
    void dataUsedChanged();

private:
    void getUserData();
    void refreshDataUsed();

    MyApp &m_app;
    QJsonValue m_userResponse;
    RequestResult m_courseResponse;
    int m_code = 0;
    QString m_fullName;
    QString m_phoneNumber;
    QString m_email;
    QString m_dataUsedText;
    // The counter moves with every packet; the text follows it now and then.
    QTimer m_dataUsedTimer;
};

} // namespace qiro
