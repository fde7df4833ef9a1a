#include "widgets/dialog_message.h"

#include "app/navigator.h"
#include "app/view_url.h"

namespace qiro {

DialogMessage::DialogMessage(QStringList textKeys, RouteKind kind, bool hasOkButton, Style style,
                             QObject *parent)
    : Screen(parent), m_textKeys(std::move(textKeys)), m_kind(kind), m_hasOkButton(hasOkButton),
      m_style(style)
{
}

DialogMessage *DialogMessage::message(const QString &textKey)
{
    return new DialogMessage({textKey});
}

QUrl DialogMessage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("widgets/DialogMessage.qml"));
}

void DialogMessage::ok()
{
    if (m_keptOpenOnOk) {
        Q_EMIT okPressed();
        return;
    }
    if (Navigator *nav = navigator())
        nav->close(this, QVariant(true));
}

} // namespace qiro
