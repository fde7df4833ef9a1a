#include "services/networking.h"

// Apart from the client: the installer's file name is judged by this rule too, and that judgement
// is built and tested without any network code.
namespace qiro::network {

bool isFetchableUrl(const QUrl &url)
{
    return url.isValid() && !url.isRelative() &&
           url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

} // namespace qiro::network
