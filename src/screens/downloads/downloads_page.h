#pragma once

#include "app/screen.h"
#include "player/lesson_player.h"
#include "services/downloads.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// The kept lessons and worksheets as rows, newest last, with the roles below.
class DownloadListModel final : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        CourseRole,
        QualityRole,
        IsLessonRole,
        StateRole,    // "queued", "running", "retrying", "done", "failed"
        ProgressRole, // 0..1; -1 while the size is not known
        SizeTextRole, // "3.4 MB", or "1.2 / 3.4 MB" while it comes
        StateKeyRole, // the translation key that says the state
    };

    explicit DownloadListModel(Downloads &downloads, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // "12.3" for 12.3 MB: the number of megabytes with one decimal (two under one megabyte).
    [[nodiscard]] static QString megabytes(qint64 bytes);

private:
    // Follows the downloads' list with rows inserted, removed and changed, so that a view keeps
    // its place while the list below it changes.
    void follow();
    [[nodiscard]] const Downloads::Item *itemAt(int row) const;

    Downloads &m_downloads;
    QStringList m_ids; // the rows, in the downloads' order
};

// Everything the student keeps on the disk: each download with its size, the running one with
// its progress, a press to open a whole one (from the disk, with no request), a button to delete
// it, and the room they may take, which the student changes here. It works with no connection.
class DownloadsPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadsPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::DownloadListModel *items READ items CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(int capMb READ capMb NOTIFY changed)
    Q_PROPERTY(int minCapMb READ minCapMb CONSTANT)
    Q_PROPERTY(int maxCapMb READ maxCapMb CONSTANT)

public:
    DownloadsPage(MyApp &app, Downloads &downloads, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] DownloadListModel *items() const { return m_items; }
    [[nodiscard]] bool empty() const { return m_downloads.items().isEmpty(); }
    [[nodiscard]] QString usedText() const;
    [[nodiscard]] int capMb() const { return m_downloads.capMb(); }
    [[nodiscard]] static int minCapMb() { return Downloads::kMinCapMb; }
    [[nodiscard]] static int maxCapMb() { return 100 * 1024; }

    // The view's actions.
    Q_INVOKABLE void openItem(const QString &id);
    Q_INVOKABLE void removeItem(const QString &id);
    Q_INVOKABLE void setCapMb(int megabytes);
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void changed();

private:
    MyApp &m_app;
    Downloads &m_downloads;
    DownloadListModel *m_items;
};

// A kept lesson, played from its file through the lesson player, with its title and the
// player's controls; nothing is asked of the service.
class DownloadedLessonPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadedLessonPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(qiro::LessonPlayer *player READ player CONSTANT)

public:
    DownloadedLessonPage(MyApp &app, QString title, QString courseName, QString filePath,
                         QObject *parent = nullptr);
    ~DownloadedLessonPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString courseName() const { return m_courseName; }
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] LessonPlayer *player() const { return m_player; }

    Q_INVOKABLE void goBack();

private:
    void stopPlayer();

    QString m_title;
    QString m_courseName;
    QString m_filePath;
    LessonPlayer *m_player = nullptr;
};

} // namespace qiro
