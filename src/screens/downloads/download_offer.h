#pragma once

#include "app/screen.h"
#include "services/downloads.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class Navigator;

// One file a student may download: a lesson in one of its qualities, or a worksheet.
struct DownloadChoice
{
    QString name;    // the quality's public name; empty for a worksheet
    QString quality; // the quality's text, kept with the download
    QUrl url;
};

// Asks before a download: the file's size first (a HEAD request per choice, as the dialog
// opens), a lesson's quality among those it offers, and then "Download" or "Cancel". A choice
// whose size the server does not give cannot be confirmed: nothing is downloaded whose room is
// not known. The dialog closes with the chosen index and its size (see Outcome).
class DownloadOfferDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DownloadOfferDialogState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool lesson READ lesson CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // [{name, megabytes, measured, checked}], one per choice; megabytes is "" while the size is
    // not known, and stays so when the server gives none (measured is then true).
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(int chosen READ chosen NOTIFY changed)
    Q_PROPERTY(bool measuring READ measuring NOTIFY changed)
    // The chosen file's size in megabytes ("12.3"), or "" while it is not known.
    Q_PROPERTY(QString chosenMegabytes READ chosenMegabytes NOTIFY changed)
    Q_PROPERTY(QString chosenName READ chosenName NOTIFY changed)
    Q_PROPERTY(bool canDownload READ canDownload NOTIFY changed)

public:
    struct Outcome
    {
        int index = -1;
        qint64 bytes = -1;
        QUrl url;
        QString quality;
    };

    DownloadOfferDialog(Downloads::Kind kind, QString title, QList<DownloadChoice> choices, int preferred,
                        QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    [[nodiscard]] bool lesson() const { return m_kind == Downloads::Kind::Lesson; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QVariantList choices() const;
    [[nodiscard]] int chosen() const { return m_chosen; }
    [[nodiscard]] bool measuring() const;
    [[nodiscard]] QString chosenMegabytes() const;
    [[nodiscard]] QString chosenName() const;
    [[nodiscard]] bool canDownload() const;
    [[nodiscard]] std::optional<qint64> sizeOf(int index) const;

    // What a closed dialog said: an index and size when the student confirmed, nothing else.
    [[nodiscard]] static std::optional<Outcome> outcome(const QVariant &result);

    // The view's actions.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> measure();

    Downloads::Kind m_kind;
    QString m_title;
    QList<DownloadChoice> m_choices;
    // Per choice: not asked yet (nullopt), or what the server said (-1: no size).
    QList<std::optional<qint64>> m_sizes;
    int m_chosen = 0;
};

// The key of the message that tells the student what became of an add().
[[nodiscard]] QString refusalTextKey(Downloads::Refusal refusal);

// The whole offer: the dialog on `navigator`, then, once confirmed, the download queued in
// `downloads` and a message saying so or why not. `flow` is the offering screen's: nothing
// happens once that screen has closed.
QCoro::Task<> offerDownload(Flow flow, Navigator &navigator, Downloads &downloads, Downloads::Kind kind,
                            QString title, QString course, QList<DownloadChoice> choices, int preferred,
                            int lessonId = 0);

} // namespace qiro
