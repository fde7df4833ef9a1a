#include "widgets/progress_dialog.h"

#include "app/navigator.h"
#include "app/view_url.h"

namespace qiro {

ProgressDialog::ProgressDialog(RouteKind kind, QObject *parent) : Screen(parent), m_kind(kind) {}

QUrl ProgressDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("widgets/ProgressDialog.qml"));
}

void ProgressDialog::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    Q_EMIT failedChanged();
}

void ProgressDialog::dismiss()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
