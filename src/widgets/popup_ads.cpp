#include "widgets/popup_ads.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "language/bidi_text.h"
#include "platform/desktop_services.h"
#include "utilities/constant.h"

namespace qiro {

PopupAdsWidget::PopupAdsWidget(QString title, QString body, QString imageUrl, QObject *parent)
    : Screen(parent), m_title(std::move(title)), m_body(std::move(body)), m_imageUrl(std::move(imageUrl))
{
}

QUrl PopupAdsWidget::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("widgets/PopupAdsWidget.qml"));
}

QStringList PopupAdsWidget::titleParagraphs() const
{
    return bidi::paragraphs(m_title);
}

QStringList PopupAdsWidget::bodyParagraphs() const
{
    return bidi::paragraphs(m_body);
}

QUrl PopupAdsWidget::callUrl()
{
    return QUrl(QStringLiteral("tel://") + kAdsShortNumber());
}

void PopupAdsWidget::callNow()
{
    DesktopServices::instance().openUrl(callUrl());
}

void PopupAdsWidget::dismiss()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
