/*
 * Table-driven tests for the phone and e-mail rules of the login and sign-up forms: which texts
 * are valid, and what number a phone text is turned into. Each data function adds rows with an
 * enum value stored as an int, the input and the expected answer. The matching test function
 * fetches one row and passes it to a dispatcher, which picks the validator by that int, so
 * validators with the same rule can share one list of rows. No state is carried from row to row.
 */
#include "services/validation.h"

#include <QtTest>

using namespace qiro;
using namespace Qt::StringLiterals;

namespace {

enum Check
{
    LoginPhone,
    SignUpPhone,
    ZainPhone,
    SudaniPhone,
    LoginEmail,
    SignUpEmail
};

bool runCheck(int check, const QString &text)
{
    switch (check) {
    case LoginPhone:
        return ValidatePhone::isValidLoginPhoneNumber(text);
    case SignUpPhone:
        return ValidateSignUpForm::isValidPhoneNumber(text);
    case ZainPhone:
        return ValidatePhone::isValidZainPhoneNumber(text);
    case SudaniPhone:
        return ValidatePhone::isValidSudaniPhoneNumber(text);
    case LoginEmail:
        return ValidateLoginForm::isEmailValid(text);
    case SignUpEmail:
        return ValidateSignUpForm::isEmailValid(text);
    }
    // qFatal() ends the whole test program, so a row with an unmapped value cannot pass for an
    // ordinary "invalid" answer. A new Check value needs its own case above.
    qFatal("unknown check");
    return false;
}

// The numbering overlaps with Check: 1 is SignUpPhone there and MtnTransform here, so a value has
// meaning only with its own dispatcher.
enum Transform
{
    LoginTransform,
    MtnTransform,
    SudaniTransform,
    ZainTransform,
    SignUpTransform
};

std::optional<QString> runTransform(int transform, const QString &text)
{
    switch (transform) {
    case LoginTransform:
        return ValidatePhone::transformLoginPhone(text);
    case MtnTransform:
        return ValidatePhone::transformMtnPhone(text);
    case SudaniTransform:
        return ValidatePhone::transformSudaniPhone(text);
    case ZainTransform:
        return ValidatePhone::transformZainPhone(text);
    case SignUpTransform:
        return ValidateSignUpForm::transformPhone(text);
    }
    qFatal("unknown transformation");
    return std::nullopt;
}

// National numbers of the two families, 9 digits each.
const QString n1 = u"123456789"_s;
const QString n9 = u"912345678"_s;

} // namespace

class TestValidation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
    void transformations_data();
    void transformations();
};

void TestValidation::checks_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // The login and sign-up phone checks are one rule: both families, three forms each.
    for (int check : {LoginPhone, SignUpPhone}) {
        const char *name = check == LoginPhone ? "login" : "sign-up";
        // Capturing check and name by reference works because the lambda is used only within the
        // same pass of the loop.
        auto row = [&](const char *what, const QString &text, bool valid) {
            QTest::addRow("%s: %s", name, what) << check << text << valid;
        };
        row("0 + 9 family", u"0"_s + n9, true);
        row("0 + 1 family", u"0"_s + n1, true);
        row("9 family national", n9, true);
        row("1 family national", n1, true);
        row("249 + 9 family", u"249"_s + n9, true);
        row("249 + 1 family", u"249"_s + n1, true);
        row("0 form, one digit too many", u"0"_s + n9 + u"1"_s, false);
        // n9.left(8) is 91234567, so the text is 091234567: as long as a national number, yet
        // refused because it begins with 0.
        row("0 form, one digit too few", u"0"_s + n9.left(8), false);
        row("national, one digit too many", n9 + u"1"_s, false);
        row("national, one digit too few", n9.left(8), false);
        row("249 form, one digit too many", u"249"_s + n1 + u"0"_s, false);
        row("249 form, one digit too few", u"249"_s + n1.left(8), false);
        row("wrong family, 0 form", u"0512345678"_s, false);
        row("wrong family, national", u"512345678"_s, false);
        row("wrong family, 249 form", u"249512345678"_s, false);
        row("plus sign", u"+249"_s + n9, false);
        row("00 prefix", u"00249"_s + n9, false);
        row("leading blank", u" 0"_s + n9, false);
        row("trailing blank", u"0"_s + n9 + u" "_s, false);
        row("blank inside", u"091 234 5678"_s, false);
        // In a regular expression $ also matches just before a final newline, so a pattern closed
        // with $ alone would let this text through.
        row("trailing newline", u"0"_s + n9 + u"\n"_s, false);
        row("letter", u"09123456a8"_s, false);
        // These are Unicode decimal digits that spell 0912345678. QChar::isDigit() accepts them,
        // so the rule has to name the characters 0 to 9.
        row("Arabic-Indic digits", u"٠٩١٢٣٤٥٦٧٨"_s, false);
        row("empty", QString(), false);
        row("empty, not null", u""_s, false);
    }

    // Zain takes the same three forms, but only for the family starting with 9; the Sudani rows
    // further down are the mirror image.
    auto zain = [](const char *what, const QString &text, bool valid) {
        QTest::addRow("zain: %s", what) << int(ZainPhone) << text << valid;
    };
    zain("0 + 9 family", u"0"_s + n9, true);
    zain("9 family national", n9, true);
    zain("249 + 9 family", u"249"_s + n9, true);
    zain("0 + 1 family", u"0"_s + n1, false);
    zain("1 family national", n1, false);
    zain("249 + 1 family", u"249"_s + n1, false);
    zain("0 form, one digit too many", u"0"_s + n9 + u"9"_s, false);
    zain("national, one digit too few", n9.left(8), false);
    zain("249 form, one digit too many", u"249"_s + n9 + u"9"_s, false);
    zain("249 form, one digit too few", u"249"_s + n9.left(8), false);
    zain("plus sign", u"+249"_s + n9, false);
    zain("blank inside", u"0 "_s + n9, false);
    zain("trailing newline", n9 + u"\n"_s, false);
    zain("letters", u"abcdefghi"_s, false);
    zain("empty", QString(), false);

    auto sudani = [](const char *what, const QString &text, bool valid) {
        QTest::addRow("sudani: %s", what) << int(SudaniPhone) << text << valid;
    };
    sudani("0 + 1 family", u"0"_s + n1, true);
    sudani("1 family national", n1, true);
    sudani("249 + 1 family", u"249"_s + n1, true);
    sudani("0 + 9 family", u"0"_s + n9, false);
    sudani("9 family national", n9, false);
    sudani("249 + 9 family", u"249"_s + n9, false);
    sudani("0 form, one digit too few", u"0"_s + n1.left(8), false);
    sudani("national, one digit too many", n1 + u"1"_s, false);
    sudani("249 form, one digit too many", u"249"_s + n1 + u"1"_s, false);
    sudani("plus sign", u"+249"_s + n1, false);
    sudani("trailing blank", n1 + u" "_s, false);
    sudani("letter", u"12345678x"_s, false);
    sudani("empty", QString(), false);

    for (int check : {LoginEmail, SignUpEmail}) {
        const char *name = check == LoginEmail ? "login e-mail" : "sign-up e-mail";
        auto row = [&](const char *what, const QString &text, bool valid) {
            QTest::addRow("%s: %s", name, what) << check << text << valid;
        };
        row("plain address", u"student@example.com"_s, true);
        row("shortest", u"a@b.c"_s, true);
        row("dots and sub-domain", u"first.last@mail.example.sd"_s, true);
        // The check searches for an address instead of matching the whole text, so a true answer
        // does not mean that the text is nothing but an address.
        row("found inside other text", u"write to a@b.c please"_s, true);
        row("Arabic name", u"طالب@example.com"_s, true);
        row("two at signs", u"a@b@c.d"_s, true);
        row("no dot after the at sign", u"student@example"_s, false);
        row("dot only before the at sign", u"first.last@example"_s, false);
        row("nothing before the at sign", u"@example.com"_s, false);
        row("nothing between at sign and dot", u"student@.com"_s, false);
        row("nothing after the dot", u"student@example."_s, false);
        row("blank before the at sign", u"student @example.com"_s, false);
        row("blank before the dot", u"student@example .com"_s, false);
        // U+00A0 has to count as a blank just like the plain space in the row above, so the rule
        // must cover Unicode spaces and not only ASCII ones.
        row("no-break space before the dot", u"student@example\u00a0.com"_s, false);
        row("no at sign", u"student.example.com"_s, false);
        row("empty", QString(), false);
        row("blanks only", u"   "_s, false);
    }
}

void TestValidation::checks()
{
    // QFETCH finds a column by its name and type, so these must agree with the addColumn() calls
    // in checks_data().
    QFETCH(int, check);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(runCheck(check, text), valid);
}

void TestValidation::transformations_data()
{
    QTest::addColumn<int>("transform");
    QTest::addColumn<QString>("text");
    // The expected optional is split over two columns. With result alone, a refusal and an empty
    // answer would look the same.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("result");

    // Makes a row-adding function for texts that give a number. The inner lambda copies name and
    // transform because it outlives this call; references to the parameters would dangle once
    // login() or mtn() is used.
    auto to = [](const char *name, int transform) {
        return [name, transform](const char *what, const QString &text, const QString &result) {
            QTest::addRow("%s: %s", name, what) << transform << text << true << result;
        };
    };
    // Counterpart of to() for refused texts. The result cell is filled because a row needs a value
    // for each column, but transformations() does not compare it.
    auto none = [](const char *name, int transform) {
        return [name, transform](const char *what, const QString &text) {
            QTest::addRow("%s: %s", name, what) << transform << text << false << QString();
        };
    };

    auto login = to("login", LoginTransform);
    auto loginNone = none("login", LoginTransform);
    login("0 + 9 family", u"0"_s + n9, u"249"_s + n9);
    login("0 + 1 family", u"0"_s + n1, u"249"_s + n1);
    login("9 family national", n9, u"249"_s + n9);
    login("1 family national", n1, u"249"_s + n1);
    login("249 form unchanged", u"249"_s + n9, u"249"_s + n9);
    login("249 + 1 family unchanged", u"249"_s + n1, u"249"_s + n1);
    // Length has only an upper limit here: 0912 loses its 0 and becomes 249912. Getting an answer
    // therefore does not prove that the number is complete.
    login("shorter 0 form", u"0912"_s, u"249912"_s);
    login("shorter national", u"91"_s, u"24991"_s);
    login("country code alone", u"249"_s, u"249"_s);
    loginNone("plus sign", u"+249"_s + n9);
    loginNone("00 prefix", u"00249"_s + n9);
    loginNone("0 form, one digit too many", u"0"_s + n9 + u"1"_s);
    loginNone("national, one digit too many", n9 + u"1"_s);
    loginNone("249 form, one digit too many", u"249"_s + n9 + u"1"_s);
    loginNone("wrong family", u"512345678"_s);
    loginNone("blank inside", u"0 "_s + n9);
    loginNone("trailing newline", u"0"_s + n9 + u"\n"_s);
    loginNone("letters", u"0abc"_s);
    loginNone("empty", QString());

    auto mtn = to("mtn", MtnTransform);
    auto mtnNone = none("mtn", MtnTransform);
    mtn("0 + 9 family", u"0"_s + n9, u"249"_s + n9);
    // Only the leading 0 is looked at in this form: 0123456789 becomes 249123456789, although
    // 123456789 without the 0 is refused below.
    mtn("0 form does not check the family", u"0"_s + n1, u"249"_s + n1);
    mtn("9 family national", n9, u"249"_s + n9);
    mtn("2499 form unchanged", u"249"_s + n9, u"249"_s + n9);
    mtn("2499 alone", u"2499"_s, u"2499"_s);
    mtnNone("1 family national", n1);
    mtnNone("249 + 1 family", u"249"_s + n1);
    mtnNone("national, one digit too many", n9 + u"1"_s);
    mtnNone("2499 form, one digit too many", u"249"_s + n9 + u"1"_s);
    mtnNone("plus sign", u"+249"_s + n9);
    mtnNone("empty", QString());

    auto sudani = to("sudani", SudaniTransform);
    auto sudaniNone = none("sudani", SudaniTransform);
    sudani("0 + 1 family", u"0"_s + n1, u"249"_s + n1);
    sudani("0 form does not check the family", u"0"_s + n9, u"249"_s + n9);
    sudani("1 family national", n1, u"249"_s + n1);
    sudani("2491 form unchanged", u"249"_s + n1, u"249"_s + n1);
    sudaniNone("9 family national", n9);
    sudaniNone("249 + 9 family", u"249"_s + n9);
    sudaniNone("0 form, one digit too many", u"0"_s + n1 + u"1"_s);
    sudaniNone("2491 form, one digit too many", u"249"_s + n1 + u"1"_s);
    sudaniNone("plus sign", u"+249"_s + n1);
    sudaniNone("empty", QString());

    auto zain = to("zain", ZainTransform);
    auto zainNone = none("zain", ZainTransform);
    // Unlike the others, this one drops the 0 without adding the country code: 0912345678 becomes
    // 912345678. A 2499 number keeps its code, so the answer can have 9 or 12 digits.
    zain("0 + 9 family keeps the local form", u"0"_s + n9, n9);
    zain("0 form does not check the family", u"0"_s + n1, n1);
    zain("9 family national unchanged", n9, n9);
    zain("2499 form unchanged", u"249"_s + n9, u"249"_s + n9);
    zainNone("1 family national", n1);
    zainNone("249 + 1 family", u"249"_s + n1);
    zainNone("national, one digit too many", n9 + u"1"_s);
    zainNone("2499 form, one digit too many", u"249"_s + n9 + u"1"_s);
    zainNone("plus sign", u"+249"_s + n9);
    zainNone("blank", u" "_s + n9);
    zainNone("empty", QString());

    // The sign-up transformation always answers: anything it does not recognise gets "249" put first.
    auto signUp = to("sign-up", SignUpTransform);
    signUp("0 + 1 family", u"0"_s + n1, u"249"_s + n1);
    signUp("0 + 9 family", u"0"_s + n9, u"249"_s + n9);
    signUp("249 + 1 family unchanged", u"249"_s + n1, u"249"_s + n1);
    signUp("249 + 9 family unchanged", u"249"_s + n9, u"249"_s + n9);
    signUp("1 family national", n1, u"249"_s + n1);
    signUp("9 family national", n9, u"249"_s + n9);
    // Thirteen digits do not fit the 249 form, so a second code goes in front: 2499123456781
    // becomes 2492499123456781. In the next row the 0 stays for the same reason.
    signUp("249 form, one digit too many", u"249"_s + n9 + u"1"_s, u"249249"_s + n9 + u"1"_s);
    signUp("0 form, one digit too many", u"0"_s + n9 + u"1"_s, u"2490"_s + n9 + u"1"_s);
    signUp("plus sign", u"+249"_s + n9, u"249+249"_s + n9);
    signUp("empty", QString(), u"249"_s);
}

void TestValidation::transformations()
{
    QFETCH(int, transform);
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(QString, result);
    const std::optional<QString> got = runTransform(transform, text);
    QCOMPARE(got.has_value(), present);
    // QCOMPARE leaves the function on failure, so with present true, got is known to hold a value
    // here and may be dereferenced.
    if (present)
        QCOMPARE(*got, result);
}

// A QCoreApplication is enough, as no window is opened. The .moc include below is needed because a
// Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
