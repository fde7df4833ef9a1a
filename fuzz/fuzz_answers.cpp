// Feeds arbitrary bytes to everything the program reads of the service's answers: the body
// decoding first, then every record fill and every answer reader, each on the decoded value and
// on the members the screens hand on to the next reader. Besides the sanitizers' own reports, a
// few rules every reader must keep stop the run (abort) when broken.
//
// Input: one byte that picks the Content-Type header and the HTTP status the answer came with,
// then the body.

#include "model/ads_list_data.h"
#include "model/course_list_data.h"
#include "model/course_section_content_list_data.h"
#include "model/course_section_list_data.h"
#include "model/enrolment_method_data.h"
#include "model/fill_result.h"
#include "model/filter_list_data.h"
#include "model/mbok_transaction_history_list_data.h"
#include "model/page_position.h"
#include "model/user_enrolment_list_data.h"
#include "model/user_response.h"
#include "model/worksheet_content_list_data.h"
#include "model/worksheet_section_list_data.h"
#include "screens/auth_screens/auth_answers.h"
#include "screens/catalogue_answers.h"
#include "screens/drawer_screens/account_answers.h"
#include "screens/payment_screens/payment_answers.h"
#include "screens/payment_screens/subscription_choice.h"
#include "services/json_decoding.h"
#include "services/request_result.h"
#include "widgets/update_answers.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qiro;

namespace {

// The service's base URL as a shipped build has it; the paging links are judged against it.
const QString kServiceUrl = QStringLiteral("https://api.qiro.sd/api");

// The entry point picks an entry by the selector modulo the size, and index 0 has to stay the
// header without a charset, because that index triggers the comparison with the plain parser.
// Adding, removing or moving an entry changes which header and status a saved input stands for.
const std::array<const char *, 8> kContentTypes = {
    "application/json",
    "application/json; charset=utf-8",
    "application/json;charset=\"UTF-8\"",
    "application/json; charset=iso-8859-1",
    "application/json; charset=utf-16",
    "application/json; charset=UTF-16LE",
    "application/json; charset=utf-32be",
    "text/html; charset=x-unknown",
};

// Chosen by the selector divided by the number of content types, so header and status vary
// independently: 8 headers times 4 statuses give 32 combinations, each reached by 8 of the 256
// selector values.
const std::array<int, 4> kStatuses = {200, 401, 422, 500};

// The rule's text goes to stderr before abort raises SIGABRT, which the fuzzer takes as a crash of
// the current input. It does not return, so code after a failed check can rely on the rule.
void broken(const char *rule)
{
    std::fprintf(stderr, "broken rule: %s\n", rule);
    std::abort();
}

// Unlike assert, this also checks in builds with NDEBUG. The condition is evaluated before the
// call, so anything it dereferences has to be established by an earlier check.
void require(bool kept, const char *rule)
{
    if (!kept)
        broken(rule);
}

// A fill that succeeds holds one record per element (after `first` records it puts first); one
// that fails holds fewer, and none at all when there was no array to read.
template <typename Record>
void checkFill(const QList<Record> &list, const FillResult &result, qsizetype before, qsizetype first,
               const FillResult &found, const QJsonArray &array)
{
    // Counts just the records this call added. With 3 lessons already in the list and 5
    // afterwards, before is 3, first is 0 and added is 2; a class bar of 4 entries has first 1 and
    // added 3.
    const qsizetype added = list.size() - before - first;
    // The records counted by first may still be there without an array; they are already
    // subtracted, so added has to be exactly 0.
    if (!found) {
        require(!result.ok() && added == 0, "a fill without an array adds nothing and fails");
        return;
    }
    // The failing branch needs added to be strictly below the array's size, so an empty array can
    // never be a failure: 0 < 0 does not hold. Filling from an empty array must therefore succeed
    // with nothing added.
    if (result.ok())
        require(added == array.size(), "a fill that succeeds holds one record per element");
    else
        require(added >= 0 && added < array.size() && !result.reason().isEmpty(),
                "a fill that fails keeps only the records before the faulty element, and says why");
}

// Runs the fill on a new list, then looks up the array a second time through dataArray, so that
// checkFill compares the list with a count the fill itself did not supply. Record appears just in
// the return type and has to be named by the caller; Fill is deduced.
template <typename Record, typename Fill>
QList<Record> fillFromData(const QJsonValue &json, Fill fill, qsizetype first = 0)
{
    QList<Record> list;
    const FillResult result = fill(list, json);
    QJsonArray array;
    // The parameter named fill does not hide the namespace here, since name lookup before ::
    // ignores variables.
    const FillResult found = fill::dataArray(json, array);
    checkFill(list, result, 0, first, found, array);
    return list;
}

// The counterpart of fillFromData for values that records carry, such as a lesson's video files or
// a path's classes: the expected array comes from plainArray instead of dataArray. No such fill
// puts a record first, so both offsets are 0.
template <typename Record, typename Fill> QList<Record> fillFromArray(const QJsonValue &json, Fill fill)
{
    QList<Record> list;
    const FillResult result = fill(list, json);
    QJsonArray array;
    const FillResult found = fill::plainArray(json, array);
    checkFill(list, result, 0, 0, found, array);
    return list;
}

bool isDigits(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // QChar::isDigit also accepts the digits of other scripts, such as Arabic-Indic ones,
        // hence the ASCII bound. A minus sign passes at index 0 alone: "-12" is accepted, while
        // "1-2", "12.5" and "1e+21" are not.
        if (!(c.isDigit() && c.unicode() < 0x80) && !(i == 0 && c == QLatin1Char('-')))
            return false;
    }
    // Empty text runs through the loop without a fault, so it has to be refused here.
    return !text.isEmpty();
}

// Puts one value through both request id readers. They report a missing id differently: the
// general one with an empty optional, the MTN one with an empty string.
void checkRequestIds(const QJsonValue &value)
{
    const std::optional<QString> id = requestIdText(value);
    // The equality works both ways: text and numbers must give an id, while null, booleans,
    // arrays, objects and an absent member must give none.
    require(id.has_value() == (value.isString() || value.isDouble()),
            "a request id is read from text or a number");
    // The dereference relies on the check above, which has already ended the run if a number gave
    // no id.
    if (value.isDouble())
        require(isDigits(*id), "a numeric request id is written as digits");
    const QString mtnId = mtn::requestIdText(value);
    // The MTN reader may turn a number down by returning empty text; the digits rule binds just
    // the ids it does return.
    if (value.isDouble() && !mtnId.isEmpty())
        require(isDigits(mtnId), "an MTN transaction id is written as digits");
}

void checkInstallerName(const QString &appPath)
{
    const QString name = update::installerFileName(appPath);
    // An empty name means the address offers no installer, so the rules below apply to accepted
    // addresses alone.
    if (name.isEmpty())
        return;
    // The name has to be a literal suffix of the address, so it cannot be a decoded or rewritten
    // form: "a b.exe" taken from an address ending in "a%20b.exe" would break the rule.
    require(appPath.endsWith(name), "the installer's name is the end of its address");
    require(name != QLatin1String(".") && name != QLatin1String(".."),
            "the installer's name is not a folder");
    for (const QChar c : name)
        require(!QStringLiteral("/\\:?*<>|\"").contains(c) && c.unicode() >= 0x20 && c.unicode() != 0x7f,
                "the installer's name holds no separator, wildcard or control character");
    require(QUrl(appPath, QUrl::StrictMode).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) ==
                0,
            "the installer comes over https only");
}

// Gives the same value to each list reader, whichever answer it resembles. Most lists are dropped
// at once because checkFill has already judged them inside the helpers; those kept feed the nested
// readers further down.
void readCatalogue(const QJsonValue &json)
{
    const auto courses = fillFromData<CourseListData>(json, &CourseListData::courseData);
    (void)fillFromData<CourseSectionListData>(json, &CourseSectionListData::sectionData);
    (void)fillFromData<WorksheetSectionListData>(json, &WorksheetSectionListData::sectionData);
    (void)fillFromData<WorksheetContentListData>(json, &WorksheetContentListData::contentData);
    (void)fillFromData<AdsListData>(json, &AdsListData::adsData);
    (void)fillFromData<MbokTransactionHistoryListData>(json,
                                                       &MbokTransactionHistoryListData::transactionData);

    // The class bar always begins with "all", whatever the answer.
    const auto bar =
        fillFromData<StudyClassFilterListBar>(json, &StudyClassFilterListBar::studyClassFilterData, 1);
    require(!bar.isEmpty() && bar.first() == StudyClassFilterListBar::allClasses(),
            "the class bar begins with all");

    // Lessons append page after page; each lesson's video files are read when it plays.
    QList<CourseSectionContentListData> lessons;
    // Reads the same body twice into one list, which fillFromData cannot do because it starts a
    // new one. With 3 lessons in the body, before is 0 and then 3, and the second pass must end at
    // 6 records; a fill that cleared the list would be caught there.
    for (int page = 0; page < 2; ++page) {
        const qsizetype before = lessons.size();
        const FillResult result = CourseSectionContentListData::sectionContentData(lessons, json);
        QJsonArray array;
        const FillResult found = fill::dataArray(json, array);
        checkFill(lessons, result, before, 0, found, array);
    }
    // A lesson without video files passes on a null value, so the nested fill takes the path
    // without an array and has to fail with nothing added.
    for (const CourseSectionContentListData &lesson : lessons)
        (void)fillFromArray<VideoQualityList>(lesson.vimeoVideoFiles.value_or(QJsonValue()),
                                              &VideoQualityList::videoQualityData);
    (void)fillFromArray<VideoQualityList>(json, &VideoQualityList::videoQualityData);

    // The filters screen reads the classes of the path chosen.
    const auto paths = fillFromData<StudyPathFilterList>(json, &StudyPathFilterList::studyPathFilterData);
    // A path without classes passes on an empty array instead of null, so here the nested fill has
    // to succeed with no records.
    for (const StudyPathFilterList &path : paths)
        (void)fillFromArray<StudyClassFilterList>(path.classes.value_or(QJsonValue(QJsonArray())),
                                                  &StudyClassFilterList::studyClassFilterData);
    (void)fillFromArray<StudyClassFilterList>(json, &StudyClassFilterList::studyClassFilterData);

    // A paging link goes to the service only when it is the service's.
    const PagePosition position = PagePosition::read(json);
    // The rule runs one way: a link that is accepted must have the service's host, while a refused
    // link is not looked at further. The host is written out here, so it has to change together
    // with kServiceUrl.
    if (isOnServiceOrigin(position.nextPageUrl, kServiceUrl))
        require(QUrl(position.nextPageUrl).host() == QLatin1String("api.qiro.sd"),
                "a paging link counts as the service's only on its host");
    for (const CourseListData &course : courses)
        (void)isOnServiceOrigin(course.courseImage.value_or(QString()), kServiceUrl);
}

// The chooser: a course's details hand their subscription members to it, and it reads the user.
void readCourseAndChooser(const QJsonValue &json, const RawResponse &user)
{
    const std::optional<CourseDetails> details = readCourseDetails(json);
    if (details)
        require(details->sectionCount >= 0 && details->sectionContentCount >= 0 &&
                    details->worksheetSectionCount >= 0 && details->worksheetContentCount >= 0,
                "a course's counts are never negative");
    // When the details cannot be read, the whole value stands in for both members, so the
    // chooser's readers still get input to work on.
    const QJsonValue methodsJson = details ? details->enrolmentMethods : json;
    const QJsonValue info = details ? details->userEnrolmentInfo : json;
    const auto methods = fillFromData<EnrolmentListData>(methodsJson, &EnrolmentListData::enrolmentData);
    (void)fillFromData<EnrolmentListData>(json, &EnrolmentListData::enrolmentData);
    const subscription::ChannelLists lists = subscription::ChannelLists::of(methods);
    // The lists come from grouping the methods by channel. Each one is checked, since a method
    // with another status in any of them could reach the chooser.
    for (const QList<EnrolmentListData> *channel :
         {&lists.free, &lists.sudani, &lists.zain, &lists.mtn, &lists.mbok})
        for (const EnrolmentListData &method : *channel)
            require(method.status == 1, "only active methods are offered");

    const subscription::Standing standing = subscription::standingOf(info);
    (void)subscription::standingOf(json);
    (void)subscription::runningEnrolment(info);
    (void)subscription::runningEnrolment(json);

    const subscription::UserAnswer answer = subscription::UserAnswer::read(user);
    if (answer.kind == subscription::UserAnswer::SignedIn)
        require(!answer.phone.trimmed().isEmpty(), "a signed-in chooser user has a phone number");
    // The phone number is looked up just for a signed-in user, for whom the rule above guarantees
    // a number that is not blank. In the other cases the chooser gets no network.
    const std::optional<QString> network = answer.kind == subscription::UserAnswer::SignedIn
                                               ? subscription::operatorOfPhone(answer.phone)
                                               : std::nullopt;
    const subscription::ChooserBody body = subscription::chooserBody(standing, answer, network, lists);
    // An entry whose list is empty would offer the user a channel with nothing to subscribe to.
    for (const PaymentChannel::Value channel : body.entries)
        require(!lists.of(channel).isEmpty(), "the chooser offers only channels with a method");
}

void readUser(const QJsonValue &json)
{
    const UserResponse user = UserResponse::read(json);
    require(user.signedIn() == (user.code == 200), "signed in is code 200");
    // A number made of blanks alone has to come back as no number, not as an empty string.
    if (const std::optional<QString> phone = user.trimmedPhoneNumber())
        require(!phone->isEmpty() && *phone == phone->trimmed(),
                "a trimmed phone number holds no blanks round it");
    (void)fillFromData<UserEnrolmentListData>(user.enrolments, &UserEnrolmentListData::userEnrolmentData);
    (void)fillFromData<UserEnrolmentListData>(json, &UserEnrolmentListData::userEnrolmentData);
    (void)balanceText(user.balance);
    (void)balanceText(json);
}

void readAnswers(const QJsonValue &json, int status)
{
    // The readers take a RequestResult, which can come from a body or from a bare status. Both
    // kinds are built so that each reader also meets a result that has no body behind it.
    const RequestResult answer = RequestResult::fromJson(json);
    const RequestResult statusOnly = RequestResult::fromStatus(status);

    for (const RequestResult *result : {&answer, &statusOnly}) {
        (void)auth::PhoneLoginAnswer::read(*result);
        (void)auth::passwordChanged(*result);
        (void)profileSaved(*result);
        (void)payment::mbokOutcome(*result);
        (void)payment::freeEnrolmentOutcome(*result);
        (void)payment::MtnStart::read(*result);
        (void)payment::MtnValidation::read(*result);
        (void)payment::ZainStart::read(*result);
        (void)payment::ZainConfirmation::read(*result);
        (void)payment::SpayStart::read(*result);
        (void)payment::SpayConfirmation::read(*result);
        // The channel is passed as text, so each name has to be spelled out to reach its own
        // handling in judge.
        for (const char *channel : {"spay", "zain", "mtn", "mbok"})
            (void)unsubscribe::judge(QString::fromLatin1(channel), *result);
    }
    const auth::PhoneLoginAnswer login = auth::PhoneLoginAnswer::read(answer);
    // For a body that is not an object, toObject gives an empty one and the lookup gives an
    // undefined value, so a Token answer read from such a body breaks this rule.
    if (login.kind == auth::PhoneLoginAnswer::Token)
        require(json.toObject().value(QLatin1String("access_token")).isString(), "a token is text");
    if (const std::optional<QString> token = auth::emailAccessToken(json))
        require(!token->isEmpty(), "an e-mail token is never empty");
    const payment::MtnValidation mtnPaid = payment::MtnValidation::read(answer);
    if (mtnPaid.kind == payment::MtnValidation::Paid)
        require(!mtnPaid.token.isEmpty(), "an MTN payment comes with a token");
    (void)auth::signUpValidationKeys(json.toObject());
    (void)auth::SignUpAnswer::read(RawResponse{status, json, std::nullopt});

    // Request ids sit in several places of the operators' answers.
    const QJsonObject object = json.toObject();
    // The value itself is tried as well as the two members, so a bare number or string reaches the
    // id readers without an object round it. An absent member arrives as undefined and must give
    // no id.
    checkRequestIds(json);
    checkRequestIds(object.value(QLatin1String("requestId")));
    checkRequestIds(object.value(QLatin1String("subscribe_request_id")));

    const update::UpdateRecord record = update::UpdateRecord::read(json);
    if (record.isNewerThan(0))
        require(record.version.has_value(), "only a record with a version offers one");
    checkInstallerName(record.appPath);
    // A bare string is also tried as an address, which lets inputs reach the name rules without
    // first forming a whole update record.
    if (json.isString())
        checkInstallerName(json.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without this, reading the selector would run past the end of the data. An input of one byte
    // goes on with an empty body.
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    // Selector 13, for example, gives 13 % 8 = 5, the UTF-16LE header, and 13 / 8 = 1, status 401.
    const QByteArray contentType(kContentTypes[selector % kContentTypes.size()]);
    const int status = kStatuses[(selector / kContentTypes.size()) % kStatuses.size()];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    const std::optional<QJsonValue> decoded = network::decodeJsonBody(body, contentType);
    // The UTF-8 path is the one most answers take: the plain parser must agree with it.
    if (selector % kContentTypes.size() == 0)
        require(decoded.has_value() == network::parseJson(body).has_value(),
                "a body without a charset parses as plain JSON");
    // An answer whose body was no JSON reaches the readers as nothing at all.
    const QJsonValue json = decoded.value_or(QJsonValue(QJsonValue::Undefined));

    readCatalogue(json);
    // The screens' own requests report a body that is no JSON as a failure beside the status.
    std::optional<TransportFailure> failure;
    // Set just when decoding failed, so the chooser's user answer carries the status and the
    // failure together, next to an undefined body.
    if (!decoded)
        failure = TransportFailure{TransportFailure::Kind::InvalidJson, QString()};
    readCourseAndChooser(json, RawResponse{status, json, failure});
    readUser(json);
    readAnswers(json, status);
    return 0;
}
