#include "language/locale.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qiro {

namespace {

struct Alias
{
    std::string_view deprecated;
    std::string_view preferred;
};

// The language subtags of the IANA Language Subtag Registry (File-Date 2025-08-25) that carry both
// "Deprecated" and "Preferred-Value", sorted by subtag for the binary search below.
constexpr std::array kDeprecatedLanguages{
    // clang-format off
    Alias{"aam", "aas"}, // Aramanik
    Alias{"adp", "dz"}, // Adap
    Alias{"ajp", "apc"}, // South Levantine Arabic
    Alias{"ajt", "aeb"}, // Judeo-Tunisian Arabic
    Alias{"asd", "snz"}, // Asas
    Alias{"aue", "ktz"}, // ǂKxʼauǁʼein
    Alias{"ayx", "nun"}, // Ayi (China)
    Alias{"bgm", "bcg"}, // Baga Mboteni
    Alias{"bic", "bir"}, // Bikaru
    Alias{"bjd", "drl"}, // Bandjigali
    Alias{"blg", "iba"}, // Balau
    Alias{"ccq", "rki"}, // Chaungtha
    Alias{"cjr", "mom"}, // Chorotega
    Alias{"cka", "cmr"}, // Khumi Awa Chin
    Alias{"cmk", "xch"}, // Chimakum
    Alias{"coy", "pij"}, // Coyaima
    Alias{"cqu", "quh"}, // Chilean Quechua
    Alias{"dek", "sqm"}, // Dek
    Alias{"dit", "dif"}, // Dirari
    Alias{"drh", "khk"}, // Darkhat
    Alias{"drr", "kzk"}, // Dororo
    Alias{"drw", "prs"}, // Darwazi
    Alias{"gav", "dev"}, // Gabutamon
    Alias{"gfx", "vaj"}, // Mangetti Dune ǃXung
    Alias{"ggn", "gvr"}, // Eastern Gurung
    Alias{"gli", "kzk"}, // Guliguli
    Alias{"gti", "nyc"}, // Gbati-ri
    Alias{"guv", "duz"}, // Gey
    Alias{"hrr", "jal"}, // Horuru
    Alias{"ibi", "opa"}, // Ibilo
    Alias{"ilw", "gal"}, // Talur
    Alias{"in", "id"}, // Indonesian
    Alias{"iw", "he"}, // Hebrew
    Alias{"jeg", "oyb"}, // Jeng
    Alias{"ji", "yi"}, // Yiddish
    Alias{"jw", "jv"}, // Javanese
    Alias{"kgc", "tdf"}, // Kasseng
    Alias{"kgh", "kml"}, // Upper Tanudan Kalinga
    Alias{"kgm", "plu"}, // Karipúna
    Alias{"koj", "kwv"}, // Sara Dunjo
    Alias{"krm", "bmf"}, // Krim
    Alias{"ktr", "dtp"}, // Kota Marudu Tinagas
    Alias{"kvs", "gdj"}, // Kunggara
    Alias{"kwq", "yam"}, // Kwak
    Alias{"kxe", "tvd"}, // Kakihum
    Alias{"kxl", "kru"}, // Nepali Kurux
    Alias{"kzj", "dtp"}, // Coastal Kadazan
    Alias{"kzt", "dtp"}, // Tambunan Dusun
    Alias{"lak", "ksp"}, // Laka (Nigeria)
    Alias{"lii", "raq"}, // Lingkhim
    Alias{"llo", "ngt"}, // Khlor
    Alias{"lmm", "rmx"}, // Lamam
    Alias{"meg", "cir"}, // Mea
    Alias{"mo", "ro"}, // Moldavian, Moldovan
    Alias{"mst", "mry"}, // Cataelano Mandaya
    Alias{"mwj", "vaj"}, // Maligo
    Alias{"myd", "aog"}, // Maramba
    Alias{"myt", "mry"}, // Sangab Mandaya
    Alias{"nad", "xny"}, // Nijadali
    Alias{"ncp", "kdz"}, // Ndaktup
    Alias{"nns", "nbr"}, // Ningye
    Alias{"nnx", "ngv"}, // Ngong
    Alias{"nom", "cbr"}, // Nocamán
    Alias{"nte", "eko"}, // Nathembo
    Alias{"nts", "pij"}, // Natagaimas
    Alias{"nxu", "bpp"}, // Narau
    Alias{"oun", "vaj"}, // ǃOǃung
    Alias{"pat", "kxr"}, // Papitalai
    Alias{"pcr", "adx"}, // Panang
    Alias{"pmc", "huw"}, // Palumata
    Alias{"pmk", "crr"}, // Pamlico
    Alias{"pmu", "phr"}, // Mirpur Panjabi
    Alias{"ppa", "bfy"}, // Pao
    Alias{"ppr", "lcq"}, // Piru
    Alias{"prp", "gu"}, // Parsi
    Alias{"pry", "prt"}, // Pray 3
    Alias{"puz", "pub"}, // Purum Naga
    Alias{"sca", "hle"}, // Sansu
    Alias{"skk", "oyb"}, // Sok
    Alias{"smd", "kmb"}, // Sama
    Alias{"snb", "iba"}, // Sebuyau
    Alias{"szd", "umi"}, // Seru
    Alias{"tdu", "dtp"}, // Tempasuk Dusun
    Alias{"thc", "tpo"}, // Tai Hang Tong
    Alias{"thw", "ola"}, // Thudam
    Alias{"thx", "oyb"}, // The
    Alias{"tie", "ras"}, // Tingal
    Alias{"tkk", "twm"}, // Takpa
    Alias{"tlw", "weo"}, // South Wemale
    Alias{"tmk", "tdg"}, // Northwestern Tamang
    Alias{"tmp", "tyj"}, // Tai Mène
    Alias{"tne", "kak"}, // Tinoc Kallahan
    Alias{"tnf", "prs"}, // Tangshewi
    Alias{"tpw", "tpn"}, // Tupí
    Alias{"tsf", "taj"}, // Southwestern Tamang
    Alias{"uok", "ema"}, // Uokha
    Alias{"xba", "cax"}, // Kamba (Brazil)
    Alias{"xia", "acn"}, // Xiandao
    Alias{"xkh", "waw"}, // Karahawyana
    Alias{"xrq", "dmw"}, // Karranga
    Alias{"xss", "zko"}, // Assan
    Alias{"ybd", "rki"}, // Yangbye
    Alias{"yma", "lrr"}, // Yamphe
    Alias{"ymt", "mtm"}, // Mator-Taygi-Karagas
    Alias{"yos", "zom"}, // Yos
    Alias{"yuu", "yug"}, // Yugh
    Alias{"zir", "scv"}, // Ziriya
    Alias{"zkb", "kjh"}, // Koibal
    // clang-format on
};

static_assert(std::is_sorted(kDeprecatedLanguages.begin(), kDeprecatedLanguages.end(),
                             [](const Alias &a, const Alias &b) { return a.deprecated < b.deprecated; }),
              "the table must stay sorted for the binary search");

constexpr qsizetype kLongestSubtag = 3;

} // namespace

QString canonicalLanguageCode(const QString &code)
{
    if (code.size() < 2 || code.size() > kLongestSubtag)
        return code;
    char ascii[kLongestSubtag];
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t unit = code.at(i).unicode();
        if (unit >= 0x80)
            return code;
        ascii[i] = static_cast<char>(unit);
    }
    const std::string_view key(ascii, static_cast<std::size_t>(code.size()));
    const auto found =
        std::lower_bound(kDeprecatedLanguages.begin(), kDeprecatedLanguages.end(), key,
                         [](const Alias &alias, std::string_view k) { return alias.deprecated < k; });
    if (found == kDeprecatedLanguages.end() || found->deprecated != key)
        return code;
    return QString::fromLatin1(found->preferred.data(), static_cast<qsizetype>(found->preferred.size()));
}

QString Locale::canonicalLanguageCode() const
{
    return qiro::canonicalLanguageCode(languageCode);
}

} // namespace qiro
