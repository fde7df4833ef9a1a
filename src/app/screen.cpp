#include "app/screen.h"

#include "app/navigator.h"

namespace qiro {

Screen::Screen(QObject *parent) : QObject(parent) {}

Screen::~Screen() = default;

Navigator *Screen::navigator() const
{
    return m_navigator.data();
}

bool Screen::onBackRequested()
{
    return kind() == RouteKind::BackProofDialog;
}

} // namespace qiro
