#include "screens/payment_screens/payment_plan.h"

#include "language/bidi_text.h"
#include "language/translations.h"
#include "model/user_response.h"

namespace qiro::payment {

namespace {

QString logo(const char *file)
{
    return QStringLiteral("qrc:/assets/payment_image/") + QLatin1String(file);
}

} // namespace

std::optional<SheetTexts> sheetTexts(PaymentChannel::Value channel)
{
    switch (channel) {
    case PaymentChannel::Mtn:
        return SheetTexts{QStringLiteral("mtn_subscription_plan"), QStringLiteral("mtn_subscription_day"),
                          QStringLiteral("MTN_sub_msg"), QStringLiteral("mtn_subscription_currency"),
                          logo("mtn.png")};
    case PaymentChannel::Zain:
        return SheetTexts{QStringLiteral("zain_subscription_plan"), QStringLiteral("zain_subscription_day"),
                          QStringLiteral("zain_msg"), QStringLiteral("zain_subscription_currency"),
                          logo("zain.png")};
    case PaymentChannel::Sudani:
        return SheetTexts{QStringLiteral("spay_subscription_plan"), QStringLiteral("spay_subscription_day"),
                          QStringLiteral("Spay_msg"), QStringLiteral("spay_subscription_currency"),
                          logo("sudani.jpg")};
    case PaymentChannel::Mbok:
        return SheetTexts{QStringLiteral("mbok_subscription_plan"), QStringLiteral("mbok_subscription_day"),
                          QStringLiteral("mbok_msg"), QStringLiteral("mbok_subscription_currency"),
                          logo("mbok.png")};
    case PaymentChannel::Free:
        break;
    }
    return std::nullopt;
}

std::optional<CardTexts> cardTexts(PaymentChannel::Value channel)
{
    switch (channel) {
    case PaymentChannel::Mtn:
        return CardTexts{QStringLiteral("mtn_header"),
                         QStringLiteral("mtn_subscribe_to_qiro"),
                         QStringLiteral("mtn_subscribe_to_subject"),
                         QStringLiteral("mtn_subscribe_period"),
                         QStringLiteral("mtn_subscribe_price"),
                         QString()};
    case PaymentChannel::Zain:
        return CardTexts{QStringLiteral("zain_header"),
                         QStringLiteral("zain_subscribe_to_qiro"),
                         QStringLiteral("zain_subscribe_to_subject"),
                         QStringLiteral("zain_subscribe_period"),
                         QStringLiteral("zain_subscribe_price"),
                         QStringLiteral("zain_subscribe_auto")};
    case PaymentChannel::Sudani:
        return CardTexts{QStringLiteral("spay_header"),
                         QStringLiteral("spay_subscribe_to_qiro"),
                         QStringLiteral("spay_subscribe_to_subject"),
                         QStringLiteral("spay_subscribe_period"),
                         QStringLiteral("spay_subscribe_price"),
                         QStringLiteral("spay_subscribe_auto")};
    case PaymentChannel::Mbok:
    case PaymentChannel::Free:
        break;
    }
    return std::nullopt;
}

QString termsNotice(const CardTexts &texts, const SheetTexts &words, const ChosenPlan &plan,
                    const Translate &translate)
{
    const QString space = QStringLiteral(" ");
    QString notice = plan.autoRenewal ? translate(texts.toServiceKey) + QStringLiteral("QIRO ")
                                      : translate(texts.toCourseKey) + bidi::isolate(plan.courseName) + space;
    notice +=
        translate(texts.periodKey) + QString::number(plan.duration) + space + translate(words.dayWordKey);
    notice +=
        translate(texts.priceKey) + QString::number(plan.cost) + space + translate(words.currencyWordKey);
    if (plan.autoRenewal && !texts.autoRenewalKey.isEmpty())
        notice += translate(texts.autoRenewalKey);
    return notice;
}

std::optional<CardLines> cardLines(PaymentChannel::Value channel, const ChosenPlan &plan)
{
    const std::optional<CardTexts> card = cardTexts(channel);
    const std::optional<SheetTexts> words = sheetTexts(channel);
    if (!card || !words)
        return std::nullopt;
    const Translate translate = [](const QString &key) { return Translations::text(key); };
    const QString space = QStringLiteral(" ");
    return CardLines{QString::number(plan.duration) + space + translate(words->dayWordKey),
                     QString::number(plan.cost) + space + translate(words->currencyWordKey),
                     termsNotice(*card, *words, plan, translate)};
}

bool isSignedIn(const QJsonValue &userResponse)
{
    return UserResponse::read(userResponse).signedIn();
}

std::optional<QString> signedInPhone(const QJsonValue &userResponse)
{
    const UserResponse user = UserResponse::read(userResponse);
    if (!user.signedIn())
        return std::nullopt;
    return user.phoneNumber;
}

} // namespace qiro::payment
