#include "screens/introduction_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/loading_screen.h"

namespace qiro {

IntroductionPage::IntroductionPage(MyApp &app, QObject *parent) : Screen(parent), m_app(app) {}

QUrl IntroductionPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/IntroductionPage.qml"));
}

void IntroductionPage::setCurrentIndex(int index)
{
    index = std::clamp(index, 0, slideCount() - 1);
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void IntroductionPage::getStarted()
{
    // A second tap while the loading screen is already opening would stack another one.
    if (navigator() && navigator()->top() == this)
        navigator()->push(new LoadingScreen(m_app), QStringLiteral("loading"));
}

} // namespace qiro
