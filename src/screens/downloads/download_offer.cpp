/*
 * Offers something for download in one of several qualities and hands the answer on to Downloads.
 * offerDownload() opens the dialog and waits for it to close; meanwhile measure() asks for the
 * size of one choice after another and announces each answer with changed(). confirm() closes the
 * dialog with a map that outcome() reads back, after which the download is added and a message
 * tells the result. m_sizes runs parallel to m_choices, and a choice can be confirmed only once
 * its size is known.
 */
#include "screens/downloads/download_offer.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/downloads/downloads_page.h"
#include "widgets/dialog_message.h"

#include <QPointer>
#include <QVariantMap>

namespace qiro {

// Sizes and the starting choice are taken from m_choices, as the parameter is already moved from;
// m_choices must therefore be declared before both. A preferred index out of range falls back to
// 0: with three choices, 5 gives 0.
DownloadOfferDialog::DownloadOfferDialog(Downloads::Kind kind, QString title, QList<DownloadChoice> choices,
                                         int preferred, QObject *parent)
    : Screen(parent), m_kind(kind), m_title(std::move(title)), m_choices(std::move(choices)),
      m_sizes(m_choices.size()), m_chosen(preferred >= 0 && preferred < m_choices.size() ? preferred : 0)
{
    // A QCoro task starts at once, so the first request goes out from here and the rest follow
    // while the dialog is open.
    measure();
}

QUrl DownloadOfferDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/downloads/DownloadOfferDialog.qml"));
}

QCoro::Task<> DownloadOfferDialog::measure()
{
    const Flow flow = startFlow();
    // The chosen one first, so that its size is there soonest; one request at a time, as the link
    // may be poor.
    QList<int> order;
    // With three choices and the second one chosen, the order is 1, 0, 2.
    order.append(m_chosen);
    for (int i = 0; i < m_choices.size(); ++i) {
        if (i != m_chosen)
            order.append(i);
    }
    for (const int index : order) {
        // Without choices the order still holds index 0, which ends here.
        if (index >= m_choices.size())
            co_return;
        const QUrl url = m_choices.at(index).url;
        // Captured by reference: this compiler destroys a by-value capture of a lambda that is a
        // temporary of the co_await twice.
        const std::optional<std::optional<qint64>> size =
            co_await flow.request([&url] { return Downloads::headSize(url); });
        // An empty outer optional means the flow gave no answer to go on with, so measuring stops;
        // an empty inner one only means that this size was not told.
        if (!size)
            co_return;
        // -1 marks a choice that was asked about without learning its size, as opposed to an empty
        // entry, which still waits for its answer.
        m_sizes[index] = size->value_or(-1);
        Q_EMIT changed();
    }
}

QVariantList DownloadOfferDialog::choices() const
{
    QVariantList list;
    list.reserve(m_choices.size());
    for (int i = 0; i < m_choices.size(); ++i) {
        const std::optional<qint64> size = sizeOf(i);
        list.append(QVariantMap{
            {QStringLiteral("name"), m_choices.at(i).name},
            {QStringLiteral("megabytes"), size ? DownloadListModel::megabytes(*size) : QString()},
            {QStringLiteral("measured"), m_sizes.at(i).has_value()},
            {QStringLiteral("checked"), i == m_chosen},
        });
    }
    return list;
}

bool DownloadOfferDialog::measuring() const
{
    // False after a failed answer too, since -1 is a value; canDownload() then stays false.
    return m_chosen < m_sizes.size() && !m_sizes.at(m_chosen).has_value();
}

std::optional<qint64> DownloadOfferDialog::sizeOf(int index) const
{
    // Waiting and failed entries both come out as no size; a size of 0 counts as known.
    if (index < 0 || index >= m_sizes.size() || !m_sizes.at(index) || *m_sizes.at(index) < 0)
        return std::nullopt;
    return *m_sizes.at(index);
}

QString DownloadOfferDialog::chosenMegabytes() const
{
    const std::optional<qint64> size = sizeOf(m_chosen);
    return size ? DownloadListModel::megabytes(*size) : QString();
}

QString DownloadOfferDialog::chosenName() const
{
    return m_chosen < m_choices.size() ? m_choices.at(m_chosen).name : QString();
}

bool DownloadOfferDialog::canDownload() const
{
    return sizeOf(m_chosen).has_value();
}

void DownloadOfferDialog::choose(int index)
{
    if (isClosed() || index < 0 || index >= m_choices.size() || index == m_chosen)
        return;
    // The order of measuring stays as it was, so a choice not yet measured waits for its turn.
    m_chosen = index;
    Q_EMIT changed();
}

void DownloadOfferDialog::confirm()
{
    Navigator *nav = navigator();
    const std::optional<qint64> size = sizeOf(m_chosen);
    if (isClosed() || !nav || !size)
        return;
    nav->close(this, QVariantMap{{QStringLiteral("index"), m_chosen},
                                 {QStringLiteral("bytes"), *size},
                                 {QStringLiteral("url"), m_choices.at(m_chosen).url},
                                 {QStringLiteral("quality"), m_choices.at(m_chosen).quality}});
}

void DownloadOfferDialog::cancel()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

std::optional<DownloadOfferDialog::Outcome> DownloadOfferDialog::outcome(const QVariant &result)
{
    // A result that is not a map, or lacks the index or the size, counts as no choice made.
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = result.toMap();
    if (!map.contains(QStringLiteral("index")) || !map.contains(QStringLiteral("bytes")))
        return std::nullopt;
    return Outcome{map.value(QStringLiteral("index")).toInt(),
                   map.value(QStringLiteral("bytes")).toLongLong(), map.value(QStringLiteral("url")).toUrl(),
                   map.value(QStringLiteral("quality")).toString()};
}

QString refusalTextKey(Downloads::Refusal refusal)
{
    switch (refusal) {
    case Downloads::Refusal::None:
        return QStringLiteral("download_queued");
    case Downloads::Refusal::AlreadyThere:
        return QStringLiteral("download_refused_there");
    case Downloads::Refusal::OverCap:
        return QStringLiteral("download_refused_cap");
    case Downloads::Refusal::SizeUnknown:
        return QStringLiteral("download_refused_size");
    case Downloads::Refusal::NotFetchable:
    case Downloads::Refusal::TooLarge:
        return QStringLiteral("download_refused_other");
    }
    return QStringLiteral("download_refused_other");
}

QCoro::Task<> offerDownload(Flow flow, Navigator &navigator, Downloads &downloads, Downloads::Kind kind,
                            QString title, QString course, QList<DownloadChoice> choices, int preferred,
                            int lessonId)
{
    if (!flow || choices.isEmpty())
        co_return;
    // Either object may be gone by the time the dialog closes, so both are checked again after the
    // wait.
    QPointer<Navigator> nav(&navigator);
    QPointer<Downloads> kept(&downloads);
    // Named, not temporaries of the co_await: what the dialog is given stays this frame's.
    auto *dialog = new DownloadOfferDialog(kind, title, choices, preferred);
    const QString routeName = QStringLiteral("download-offer");
    QCoro::Task<QVariant> closing = nav->pushForResult(dialog, routeName);
    const QVariant result = co_await std::move(closing);
    const std::optional<DownloadOfferDialog::Outcome> outcome = DownloadOfferDialog::outcome(result);
    if (!flow || !nav || !kept || !outcome)
        co_return;
    // Title and course were only copied into the dialog or kept here, so they are still whole for
    // this call.
    const Downloads::Refusal refusal =
        kept->add(kind, outcome->url, outcome->bytes, title, course, outcome->quality, lessonId);
    nav->push(DialogMessage::message(refusalTextKey(refusal)), QStringLiteral("dialog-message"));
}

} // namespace qiro
