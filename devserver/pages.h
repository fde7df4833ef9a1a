#pragma once

#include <QString>

namespace qiro::devserver::pages {

struct LandingDetails
{
    QString transactionId; // as the browser sent it
    bool found = false;
    bool validated = false; // the phone number was confirmed, so the payment went through
    QString courseName;
    QString phone;
    QString successLink; // "qiro://…/mtn-subscription-success"
};

// The MTN payment landing page: the transaction and, once it went through, the link back to the client.
[[nodiscard]] QString mtnLanding(const LandingDetails &details);
// The mBok guide video page.
[[nodiscard]] QString mbokGuide(const QString &videoUrl);
// What a person opening the server's address in a browser sees.
[[nodiscard]] QString index(const QString &apiUrl, const QString &mediaUrl);

} // namespace qiro::devserver::pages
