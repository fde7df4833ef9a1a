#include "pages.h"

namespace qiro::devserver::pages {
namespace {

QString frame(const QString &title, const QString &body)
{
    return QStringLiteral(R"(<!DOCTYPE html>
<html lang="ar" dir="rtl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%1</title>
<style>
  body { font-family: "Noto Sans Arabic", "Work Sans", sans-serif; background: #F6F6F6; margin: 0; color: #333; }
  header { background: #FF7000; color: white; padding: 16px 24px; font-size: 24px; font-weight: bold; }
  main { max-width: 640px; margin: 32px auto; background: white; border-radius: 15px; padding: 24px;
         box-shadow: 0 4px 12px rgba(0,0,0,.12); }
  .en { direction: ltr; text-align: left; color: #555; }
  .button { display: inline-block; background: #FF7000; color: white; text-decoration: none;
            padding: 12px 28px; border-radius: 10px; font-size: 18px; margin-top: 16px; }
  .muted { color: #888; font-size: 14px; }
  code { direction: ltr; unicode-bidi: embed; }
  table { border-collapse: collapse; } td { padding: 4px 12px; }
</style>
</head>
<body>
<header>QIRO</header>
<main>
%2
</main>
</body>
</html>
)")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace

QString mtnLanding(const LandingDetails &details)
{
    const QString id = details.transactionId.toHtmlEscaped();
    if (!details.found) {
        return frame(
            QStringLiteral("MTN"),
            QStringLiteral("<h2>عملية غير معروفة</h2><p class=\"en\">Unknown transaction <code>%1</code>.</p>"
                           "<p class=\"muted\">Start the payment again from the application.</p>")
                .arg(id));
    }
    QString body = QStringLiteral("<h2>الدفع عبر MTN</h2><p class=\"en\">MTN mobile payment</p><table>"
                                  "<tr><td>رقم العملية / Transaction</td><td><code>%1</code></td></tr>"
                                  "<tr><td>المادة / Course</td><td>%2</td></tr>")
                       .arg(id, details.courseName.toHtmlEscaped());
    if (!details.phone.isEmpty())
        body += QStringLiteral("<tr><td>الهاتف / Phone</td><td><code>%1</code></td></tr>")
                    .arg(details.phone.toHtmlEscaped());
    body += QStringLiteral("</table>");
    if (details.validated) {
        body += QStringLiteral("<h3>تم الاشتراك بنجاح</h3><p class=\"en\">Your subscription is active.</p>"
                               "<a class=\"button\" href=\"%1\">العودة إلى قيرو / Back to Qiro</a>"
                               "<p class=\"muted en\">The button opens <code>%1</code>.</p>")
                    .arg(details.successLink.toHtmlEscaped());
    } else {
        body += QStringLiteral(
            "<h3>في انتظار تأكيد رقم الهاتف</h3>"
            "<p class=\"en\">Waiting for the phone number to be confirmed in the application.</p>");
    }
    return frame(QStringLiteral("MTN"), body);
}

QString mbokGuide(const QString &videoUrl)
{
    return frame(
        QStringLiteral("mBok"),
        QStringLiteral("<h2>كيف تشحن محفظة mBok وتشترك</h2>"
                       "<p class=\"en\">How to charge your mBok wallet and subscribe</p>"
                       "<video controls width=\"100%\" src=\"%1\"></video>"
                       "<ol><li>افتح تطبيق mBok واختر \"تحويل\".</li>"
                       "<li>حوّل المبلغ إلى حساب قيرو.</li>"
                       "<li>انتظر رسالة التأكيد؛ يظهر الرصيد في المحفظة.</li>"
                       "<li>اختر المادة واشترك بالدفع عبر mBok.</li></ol>"
                       "<p class=\"muted en\">If the video does not play, the stand-in service could not "
                       "make its videos (is ffmpeg installed?).</p>")
            .arg(videoUrl.toHtmlEscaped()));
}

QString index(const QString &apiUrl, const QString &mediaUrl)
{
    return frame(QStringLiteral("qiro-devserver"),
                 QStringLiteral("<h2>qiro-devserver</h2><p class=\"en\">The stand-in learning service for "
                                "development and tests.</p><table class=\"en\">"
                                "<tr><td>API</td><td><code>%1</code></td></tr>"
                                "<tr><td>Videos</td><td><code>%2</code></td></tr></table>"
                                "<p class=\"en muted\">Accounts and scenarios: devserver/README.md.</p>")
                     .arg(apiUrl.toHtmlEscaped(), mediaUrl.toHtmlEscaped()));
}

} // namespace qiro::devserver::pages
