/*
 * Maps language codes to English names through a fixed table sorted by code, and builds the list
 * of languages the settings offer. EnglishName runs a binary search on the table, and LanguageName
 * wraps its result in a QString. LanguageChoices pairs each installed catalogue code with its name
 * passed through Tr and puts "en" first. IndexOf finds the entry for the current code and falls
 * back to that first entry.
 */
#include "app/LanguageNames.h"
#include "app/CatalogueFiles.h"
#include "link/Translate.h"
#include <algorithm>
#include <iterator>
#include <string_view>

namespace {
// Name holds the English text untranslated; LanguageChoices translates it only when it builds the
// list.
struct TLanguage {
    // Codes compare byte by byte, so regional codes sort right after their base code: "de" <
    // "de_AT" < "de_CH" < "dv".
    std::string_view Code;
    const char* Name;
};
// Sorted by code for the binary search.
constexpr TLanguage kLanguages[] = {
    {"aa", N_("Afar")}, {"ab", N_("Abkhazian")}, {"ae", N_("Avestan")}, {"af", N_("Afrikaans")}, {"ak", N_("Akan")}, {"am", N_("Amharic")},
    {"an", N_("Aragonese")}, {"ar", N_("Arabic")}, {"as", N_("Assamese")}, {"av", N_("Avaric")}, {"ay", N_("Aymara")},
    {"az", N_("Azerbaijani")}, {"ba", N_("Bashkir")}, {"be", N_("Belarusian")}, {"bg", N_("Bulgarian")}, {"bh", N_("Bihari")},
    {"bi", N_("Bislama")}, {"bm", N_("Bambara")}, {"bn", N_("Bengali")}, {"bo", N_("Tibetan")}, {"br", N_("Breton")}, {"bs", N_("Bosnian")},
    {"ca", N_("Catalan")}, {"ce", N_("Chechen")}, {"ch", N_("Chamorro")}, {"co", N_("Corsican")}, {"cr", N_("Cree")}, {"cs", N_("Czech")},
    {"cu", N_("Church Slavic")}, {"cv", N_("Chuvash")}, {"cy", N_("Welsh")}, {"da", N_("Danish")}, {"de", N_("German")},
    {"de_AT", N_("Austrian German")}, {"de_CH", N_("Swiss German")}, {"dv", N_("Divehi")}, {"dz", N_("Dzongkha")}, {"ee", N_("Ewe")},
    {"el", N_("Greek")}, {"en", N_("English")}, {"en_AU", N_("Australian English")}, {"en_CA", N_("Canadian English")},
    {"en_GB", N_("British English")}, {"en_US", N_("American English")}, {"eo", N_("Esperanto")}, {"es", N_("Spanish")},
    {"et", N_("Estonian")}, {"eu", N_("Basque")}, {"fa", N_("Persian")}, {"ff", N_("Fulah")}, {"fi", N_("Finnish")}, {"fj", N_("Fijian")},
    {"fo", N_("Faroese")}, {"fr", N_("French")}, {"fr_BE", N_("Walloon")}, {"fy", N_("Western Frisian")}, {"ga", N_("Irish")},
    {"gd", N_("Scottish Gaelic")}, {"gl", N_("Galician")}, {"gn", N_("Guarani")}, {"gu", N_("Gujarati")}, {"gv", N_("Manx")},
    {"ha", N_("Hausa")}, {"he", N_("Hebrew")}, {"hi", N_("Hindi")}, {"ho", N_("Hiri Motu")}, {"hr", N_("Croatian")}, {"ht", N_("Haitian")},
    {"hu", N_("Hungarian")}, {"hy", N_("Armenian")}, {"hz", N_("Herero")}, {"ia", N_("Interlingua")}, {"id", N_("Indonesian")},
    {"ie", N_("Interlingue")}, {"ig", N_("Igbo")}, {"ii", N_("Sichuan Yi")}, {"ik", N_("Inupiaq")}, {"io", N_("Ido")},
    {"is", N_("Icelandic")}, {"it", N_("Italian")}, {"iu", N_("Inuktitut")}, {"ja", N_("Japanese")}, {"jv", N_("Javanese")},
    {"ka", N_("Georgian")}, {"kg", N_("Kongo")}, {"ki", N_("Kikuyu")}, {"kj", N_("Kuanyama")}, {"kk", N_("Kazakh")},
    {"kl", N_("Kalaallisut")}, {"km", N_("Khmer")}, {"kn", N_("Kannada")}, {"ko", N_("Korean")}, {"kr", N_("Kanuri")}, {"ks", N_("Kashmiri")},
    {"ku", N_("Kurdish")}, {"kv", N_("Komi")}, {"kw", N_("Cornish")}, {"ky", N_("Kirghiz")}, {"la", N_("Latin")}, {"lb", N_("Luxembourgish")},
    {"lg", N_("Ganda")}, {"li", N_("Limburgish")}, {"ln", N_("Lingala")}, {"lo", N_("Lao")}, {"lt", N_("Lithuanian")},
    {"lu", N_("Luba-Katanga")}, {"lv", N_("Latvian")}, {"mg", N_("Malagasy")}, {"mh", N_("Marshallese")}, {"mi", N_("Maori")},
    {"mk", N_("Macedonian")}, {"ml", N_("Malayalam")}, {"mn", N_("Mongolian")}, {"mr", N_("Marathi")}, {"ms", N_("Malay")},
    {"mt", N_("Maltese")}, {"my", N_("Burmese")}, {"na", N_("Nauru")}, {"nb", N_("Norwegian Bokmal")}, {"nd", N_("North Ndebele")},
    {"ne", N_("Nepali")}, {"ng", N_("Ndonga")}, {"nl", N_("Dutch")}, {"nl_BE", N_("Flemish")}, {"nn", N_("Norwegian Nynorsk")},
    {"no", N_("Norwegian")}, {"nr", N_("South Ndebele")}, {"nv", N_("Navajo")}, {"ny", N_("Chichewa")}, {"oc", N_("Occitan")},
    {"oj", N_("Ojibwa")}, {"om", N_("Oromo")}, {"or", N_("Oriya")}, {"os", N_("Ossetian")}, {"pa", N_("Panjabi")}, {"pi", N_("Pali")},
    {"pl", N_("Polish")}, {"ps", N_("Pashto")}, {"pt", N_("Portuguese")}, {"pt_BR", N_("Brazilian Portuguese")}, {"qu", N_("Quechua")},
    {"rm", N_("Romansh")}, {"rn", N_("Rundi")}, {"ro", N_("Romanian")}, {"ru", N_("Russian")}, {"rw", N_("Kinyarwanda")},
    {"sa", N_("Sanskrit")}, {"sc", N_("Sardinian")}, {"sd", N_("Sindhi")}, {"se", N_("Northern Sami")}, {"sg", N_("Sango")},
    {"si", N_("Sinhala")}, {"sk", N_("Slovak")}, {"sl", N_("Slovenian")}, {"sm", N_("Samoan")}, {"sn", N_("Shona")}, {"so", N_("Somali")},
    {"sq", N_("Albanian")}, {"sr", N_("Serbian")}, {"ss", N_("Swati")}, {"st", N_("Southern Sotho")}, {"su", N_("Sundanese")},
    {"sv", N_("Swedish")}, {"sw", N_("Swahili")}, {"ta", N_("Tamil")}, {"te", N_("Telugu")}, {"tg", N_("Tajik")}, {"th", N_("Thai")},
    {"ti", N_("Tigrinya")}, {"tk", N_("Turkmen")}, {"tl", N_("Tagalog")}, {"tn", N_("Tswana")}, {"to", N_("Tonga")}, {"tr", N_("Turkish")},
    {"ts", N_("Tsonga")}, {"tt", N_("Tatar")}, {"tw", N_("Twi")}, {"ty", N_("Tahitian")}, {"ug", N_("Uighur")}, {"uk", N_("Ukrainian")},
    {"ur", N_("Urdu")}, {"uz", N_("Uzbek")}, {"ve", N_("Venda")}, {"vi", N_("Vietnamese")}, {"vo", N_("Volapuk")}, {"wa", N_("Walloon")},
    {"wo", N_("Wolof")}, {"xh", N_("Xhosa")}, {"yi", N_("Yiddish")}, {"yo", N_("Yoruba")}, {"za", N_("Zhuang")}, {"zh", N_("Chinese")},
    {"zu", N_("Zulu")},
};
} // namespace

namespace {
const char* EnglishName(const QString& code)
{
    // Codes match as Latin-1 bytes, and the match is case sensitive, so "DE" finds nothing.
    const QByteArray key = code.toLatin1();
    const std::string_view k(key.constData(), size_t(key.size()));
    // lower_bound gives the first entry not less than the key. For "de_CH" that is the entry
    // itself; for "xx" it is "yi", whose code differs, so the result is "".
    const auto it = std::lower_bound(std::begin(kLanguages), std::end(kLanguages), k,
                                     [](const TLanguage& l, std::string_view c) { return l.Code < c; });
    // A key past the last entry, such as "zz", also gives "".
    return it != std::end(kLanguages) && it->Code == k ? it->Name : "";
}
} // namespace

QString LanguageName(const QString& code)
{
    // An unknown code gives an empty QString.
    return QString::fromLatin1(EnglishName(code));
}

int TLanguageChoices::IndexOf(const QString& current) const
{
    // Only the first two characters of current are compared, so "de_AT" selects "de". A code that
    // is not offered, such as "xx", gives 0, the "en" entry that LanguageChoices puts first.
    const int i = Codes.indexOf(current.left(2));
    return i < 0 ? 0 : i;
}

TLanguageChoices LanguageChoices(const QString& localeDir)
{
    TLanguageChoices c;
    // The codes arrive sorted by directory name, and Names are built in the same order.
    c.Codes = CatalogueFiles::Languages(localeDir);
    for (const QString& code : c.Codes)
        c.Names << Tr(EnglishName(code)); // in the language in use: "Deutsch" once the program speaks German
    // Prepending after the loop keeps Codes and Names aligned index by index, with "en" at 0,
    // where IndexOf falls back.
    c.Codes.prepend(QStringLiteral("en"));
    c.Names.prepend(Tr("English (default)"));
    return c;
}
