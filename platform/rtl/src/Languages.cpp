// The static locale table and its lookups.
#include "rtl/Languages.h"

#include "rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace kx {
namespace {

// LCID, default ANSI code page, display name, tag, abbreviation.  The LCIDs
// and tags are those the locale data of ICU maps to each other; the code
// page is the Windows default ANSI code page of the language (0 for
// Unicode-only locales); the abbreviation is the Windows one.
constexpr LocaleEntry kLocales[] = {
    {0x0401, 1256, u"Arabic (Saudi Arabia)", "ar-SA", "ARA"},
    {0x0402, 1251, u"Bulgarian (Bulgaria)", "bg-BG", "BGR"},
    {0x0403, 1252, u"Catalan (Spain)", "ca-ES", "CAT"},
    {0x0404, 950, u"Chinese (Traditional, Taiwan)", "zh-TW", "CHT"},
    {0x0405, 1250, u"Czech (Czechia)", "cs-CZ", "CSY"},
    {0x0406, 1252, u"Danish (Denmark)", "da-DK", "DAN"},
    {0x0407, 1252, u"German (Germany)", "de-DE", "DEU"},
    {0x0408, 1253, u"Greek (Greece)", "el-GR", "ELL"},
    {0x0409, 1252, u"English (United States)", "en-US", "ENU"},
    {0x040A, 1252, u"Spanish (Spain, Sort Order=Traditional Sort Order)", "es-ES", "ESP"},
    {0x040B, 1252, u"Finnish (Finland)", "fi-FI", "FIN"},
    {0x040C, 1252, u"French (France)", "fr-FR", "FRA"},
    {0x040D, 1255, u"Hebrew (Israel)", "he-IL", "HEB"},
    {0x040E, 1250, u"Hungarian (Hungary)", "hu-HU", "HUN"},
    {0x040F, 1252, u"Icelandic (Iceland)", "is-IS", "ISL"},
    {0x0410, 1252, u"Italian (Italy)", "it-IT", "ITA"},
    {0x0411, 932, u"Japanese (Japan)", "ja-JP", "JPN"},
    {0x0412, 949, u"Korean (South Korea)", "ko-KR", "KOR"},
    {0x0413, 1252, u"Dutch (Netherlands)", "nl-NL", "NLD"},
    {0x0414, 1252, u"Norwegian Bokm\u00E5l (Norway)", "nb-NO", "NOR"},
    {0x0415, 1250, u"Polish (Poland)", "pl-PL", "PLK"},
    {0x0416, 1252, u"Portuguese (Brazil)", "pt-BR", "PTB"},
    {0x0417, 1252, u"Romansh (Switzerland)", "rm-CH", "RMC"},
    {0x0418, 1250, u"Romanian (Romania)", "ro-RO", "ROM"},
    {0x0419, 1251, u"Russian (Russia)", "ru-RU", "RUS"},
    {0x041A, 1250, u"Croatian (Croatia)", "hr-HR", "HRV"},
    {0x041B, 1250, u"Slovak (Slovakia)", "sk-SK", "SKY"},
    {0x041C, 1250, u"Albanian (Albania)", "sq-AL", "SQI"},
    {0x041D, 1252, u"Swedish (Sweden)", "sv-SE", "SVE"},
    {0x041E, 874, u"Thai (Thailand)", "th-TH", "THA"},
    {0x041F, 1254, u"Turkish (Turkey)", "tr-TR", "TRK"},
    {0x0420, 1256, u"Urdu (Pakistan)", "ur-PK", "URD"},
    {0x0421, 1252, u"Indonesian (Indonesia)", "id-ID", "IND"},
    {0x0422, 1251, u"Ukrainian (Ukraine)", "uk-UA", "UKR"},
    {0x0423, 1251, u"Belarusian (Belarus)", "be-BY", "BEL"},
    {0x0424, 1250, u"Slovenian (Slovenia)", "sl-SI", "SLV"},
    {0x0425, 1257, u"Estonian (Estonia)", "et-EE", "ETI"},
    {0x0426, 1257, u"Latvian (Latvia)", "lv-LV", "LVI"},
    {0x0427, 1257, u"Lithuanian (Lithuania)", "lt-LT", "LTH"},
    {0x0428, 1251, u"Tajik (Cyrillic, Tajikistan)", "tg-TJ", "TAJ"},
    {0x0429, 1256, u"Persian (Iran)", "fa-IR", "FAR"},
    {0x042A, 1258, u"Vietnamese (Vietnam)", "vi-VN", "VIT"},
    {0x042B, 0, u"Armenian (Armenia)", "hy-AM", "HYE"},
    {0x042C, 1254, u"Azerbaijani (Latin, Azerbaijan)", "az-AZ", "AZE"},
    {0x042D, 1252, u"Basque (Spain)", "eu-ES", "EUQ"},
    {0x042E, 1252, u"Upper Sorbian (Germany)", "hsb-DE", "HSB"},
    {0x042F, 1251, u"Macedonian (North Macedonia)", "mk-MK", "MKI"},
    {0x0430, 1252, u"Southern Sotho (South Africa)", "st-ZA", "SOT"},
    {0x0431, 1252, u"Tsonga (South Africa)", "ts-ZA", "TSO"},
    {0x0432, 1252, u"Tswana (South Africa)", "tn-ZA", "TSN"},
    {0x0433, 1252, u"Venda (South Africa)", "ve-ZA", "VEN"},
    {0x0434, 1252, u"Xhosa (South Africa)", "xh-ZA", "XHO"},
    {0x0435, 1252, u"Zulu (South Africa)", "zu-ZA", "ZUL"},
    {0x0436, 1252, u"Afrikaans (South Africa)", "af-ZA", "AFK"},
    {0x0437, 0, u"Georgian (Georgia)", "ka-GE", "KAT"},
    {0x0438, 1252, u"Faroese (Faroe Islands)", "fo-FO", "FOS"},
    {0x0439, 0, u"Hindi (India)", "hi-IN", "HIN"},
    {0x043A, 1252, u"Maltese (Malta)", "mt-MT", "MLT"},
    {0x043B, 1252, u"Northern Sami (Norway)", "se-NO", "SME"},
    {0x043D, 1255, u"Yiddish (world)", "yi-001", "YID"},
    {0x043E, 1252, u"Malay (Malaysia)", "ms-MY", "MSL"},
    {0x043F, 1251, u"Kazakh (Kazakhstan)", "kk-KZ", "KKZ"},
    {0x0440, 1251, u"Kyrgyz (Kyrgyzstan)", "ky-KG", "KYR"},
    {0x0441, 1252, u"Swahili (Kenya)", "sw-KE", "SWK"},
    {0x0442, 1250, u"Turkmen (Turkmenistan)", "tk-TM", "TUK"},
    {0x0443, 1254, u"Uzbek (Latin, Uzbekistan)", "uz-UZ", "UZB"},
    {0x0444, 1251, u"Tatar (Russia)", "tt-RU", "TTT"},
    {0x0445, 0, u"Bangla (India)", "bn-IN", "BNG"},
    {0x0446, 0, u"Punjabi (India)", "pa-IN", "PAN"},
    {0x0447, 0, u"Gujarati (India)", "gu-IN", "GUJ"},
    {0x0448, 0, u"Odia (India)", "or-IN", "ORI"},
    {0x0449, 0, u"Tamil (India)", "ta-IN", "TAI"},
    {0x044A, 0, u"Telugu (India)", "te-IN", "TEL"},
    {0x044B, 0, u"Kannada (India)", "kn-IN", "KDI"},
    {0x044C, 0, u"Malayalam (India)", "ml-IN", "MYM"},
    {0x044D, 0, u"Assamese (India)", "as-IN", "ASM"},
    {0x044E, 0, u"Marathi (India)", "mr-IN", "MAR"},
    {0x044F, 0, u"Sanskrit (India)", "sa-IN", "SAN"},
    {0x0450, 1251, u"Mongolian (Mongolia)", "mn-MN", "MNN"},
    {0x0451, 0, u"Tibetan (China)", "bo-CN", "BOB"},
    {0x0452, 1252, u"Welsh (United Kingdom)", "cy-GB", "CYM"},
    {0x0453, 0, u"Khmer (Cambodia)", "km-KH", "KHM"},
    {0x0454, 0, u"Lao (Laos)", "lo-LA", "LAO"},
    {0x0455, 0, u"Burmese (Myanmar [Burma])", "my-MM", "MYA"},
    {0x0456, 1252, u"Galician (Spain)", "gl-ES", "GLC"},
    {0x0457, 0, u"Konkani (India)", "kok-IN", "KNK"},
    {0x0458, 0, u"Manipuri (India)", "mni-IN", "MNI"},
    {0x0459, 0, u"Sindhi (Devanagari, India)", "sd-IN", "SIP"},
    {0x045A, 0, u"Syriac (Syria)", "syr-SY", "SYR"},
    {0x045B, 0, u"Sinhala (Sri Lanka)", "si-LK", "SIN"},
    {0x045C, 0, u"Cherokee (Cherokee, United States)", "chr-US", "CRE"},
    {0x045D, 0, u"Inuktitut (Unified Canadian Aboriginal Syllabics, Canada)", "iu-CA", "IUS"},
    {0x045E, 0, u"Amharic (Ethiopia)", "am-ET", "AMH"},
    {0x045F, 1256, u"Central Atlas Tamazight (Arabic, Morocco)", "tzm-MA", "TZA"},
    {0x0460, 0, u"Kashmiri (Arabic, India)", "ks-IN", "KSA"},
    {0x0461, 0, u"Nepali (Nepal)", "ne-NP", "NEP"},
    {0x0462, 1252, u"Western Frisian (Netherlands)", "fy-NL", "FYN"},
    {0x0463, 0, u"Pashto (Afghanistan)", "ps-AF", "PAS"},
    {0x0464, 1252, u"Filipino (Philippines)", "fil-PH", "FPO"},
    {0x0465, 0, u"Divehi (Maldives)", "dv-MV", "DIV"},
    {0x0466, 1252, u"Bini (Nigeria)", "bin-NG", "BIN"},
    {0x0467, 1252, u"Fula (Nigeria)", "ff-NG", "FUL"},
    {0x0468, 1252, u"Hausa (Latin, Nigeria)", "ha-NG", "HAU"},
    {0x0469, 1252, u"Ibibio (Nigeria)", "ibb-NG", "IBB"},
    {0x046A, 1252, u"Yoruba (Nigeria)", "yo-NG", "YOR"},
    {0x046B, 1252, u"Quechua (Bolivia)", "qu-BO", "QUB"},
    {0x046C, 1252, u"Northern Sotho (South Africa)", "nso-ZA", "NSO"},
    {0x046D, 1251, u"Bashkir (Russia)", "ba-RU", "BAS"},
    {0x046E, 1252, u"Luxembourgish (Luxembourg)", "lb-LU", "LBX"},
    {0x046F, 1252, u"Kalaallisut (Greenland)", "kl-GL", "KAL"},
    {0x0470, 1252, u"Igbo (Nigeria)", "ig-NG", "IBO"},
    {0x0471, 1252, u"Kanuri (Nigeria)", "kr-NG", "KRU"},
    {0x0472, 1252, u"Oromo (Ethiopia)", "om-ET", "ORM"},
    {0x0473, 0, u"Tigrinya (Ethiopia)", "ti-ET", "TIR"},
    {0x0474, 1252, u"Guarani (Paraguay)", "gn-PY", "GRN"},
    {0x0475, 1252, u"Hawaiian (United States)", "haw-US", "HAW"},
    {0x0476, 1252, u"Latin (world)", "la-001", "LAT"},
    {0x0477, 1252, u"Somali (Somalia)", "so-SO", "SOM"},
    {0x0478, 0, u"Sichuan Yi (China)", "ii-CN", "III"},
    {0x0479, 1252, u"Papiamento (Caribbean)", "pap-029", "PAP"},
    {0x047A, 1252, u"Mapuche (Chile)", "arn-CL", "MPD"},
    {0x047C, 1252, u"Mohawk (Canada)", "moh-CA", "MWK"},
    {0x047E, 1252, u"Breton (France)", "br-FR", "BRE"},
    {0x0480, 1256, u"Uyghur (China)", "ug-CN", "UIG"},
    {0x0481, 1252, u"M\u0101ori (New Zealand)", "mi-NZ", "MRI"},
    {0x0482, 1252, u"Occitan (France)", "oc-FR", "OCI"},
    {0x0483, 1252, u"Corsican (France)", "co-FR", "COS"},
    {0x0484, 1252, u"Swiss German (France)", "gsw-FR", "GSW"},
    {0x0485, 1251, u"Yakut (Russia)", "sah-RU", "SAH"},
    {0x0486, 1252, u"qut (Guatemala)", "qut-GT", "QUT"},
    {0x0487, 1252, u"Kinyarwanda (Rwanda)", "rw-RW", "KIN"},
    {0x0488, 1252, u"Wolof (Senegal)", "wo-SN", "WOL"},
    {0x048C, 1256, u"Persian (Afghanistan)", "fa-AF", "PRS"},
    {0x0491, 1252, u"Scottish Gaelic (United Kingdom)", "gd-GB", "GLA"},
    {0x0492, 0, u"Central Kurdish (Arabic, Iraq)", "ckb-IQ", "KUR"},
    {0x0493, 1252, u"K\u02BCiche\u02BC (Colombia)", "quc-CO", "QUC"},
    {0x0801, 1256, u"Arabic (Iraq)", "ar-IQ", "ARI"},
    {0x0803, 1252, u"Catalan (Spain, Valencian)", "ca-ES", "VAL"},
    {0x0804, 936, u"Chinese (China)", "zh-CN", "CHS"},
    {0x0807, 1252, u"German (Switzerland)", "de-CH", "DES"},
    {0x0809, 1252, u"English (United Kingdom)", "en-GB", "ENG"},
    {0x080A, 1252, u"Spanish (Mexico)", "es-MX", "ESM"},
    {0x080C, 1252, u"French (Belgium)", "fr-BE", "FRB"},
    {0x0810, 1252, u"Italian (Switzerland)", "it-CH", "ITS"},
    {0x0812, 949, u"Korean (North Korea)", "ko-KP", "KOK"},
    {0x0813, 1252, u"Dutch (Belgium)", "nl-BE", "NLB"},
    {0x0814, 1252, u"Norwegian Nynorsk (Norway)", "nn-NO", "NON"},
    {0x0816, 1252, u"Portuguese (Portugal)", "pt-PT", "PTG"},
    {0x0818, 1250, u"Romanian (Moldova)", "ro-MD", "ROD"},
    {0x0819, 1251, u"Russian (Moldova)", "ru-MD", "RUM"},
    {0x081A, 1250, u"Serbian (Latin, Serbia)", "sr-CS", "SRL"},
    {0x081D, 1252, u"Swedish (Finland)", "sv-FI", "SVF"},
    {0x0820, 1256, u"Urdu (India)", "ur-IN", "URI"},
    {0x082C, 1251, u"Azerbaijani (Cyrillic, Azerbaijan)", "az-AZ", "AZC"},
    {0x082E, 1252, u"Lower Sorbian (Germany)", "dsb-DE", "DSB"},
    {0x0832, 1252, u"Tswana (Botswana)", "tn-BW", "TSB"},
    {0x083B, 1252, u"Northern Sami (Sweden)", "se-SE", "SMF"},
    {0x083C, 1252, u"Irish (Ireland)", "ga-IE", "IRE"},
    {0x083E, 1252, u"Malay (Brunei)", "ms-BN", "MSB"},
    {0x0843, 1251, u"Uzbek (Cyrillic, Uzbekistan)", "uz-UZ", "UZC"},
    {0x0845, 0, u"Bangla (Bangladesh)", "bn-BD", "BNB"},
    {0x0846, 1256, u"Punjabi (Arabic, Pakistan)", "pa-PK", "PAP"},
    {0x0849, 0, u"Tamil (Sri Lanka)", "ta-LK", "TAM"},
    {0x0850, 0, u"Mongolian (Mongolian, China)", "mn-CN", "MNG"},
    {0x0851, 0, u"Tibetan (Bhutan)", "bo-BT", "BOT"},
    {0x0859, 1256, u"Sindhi (Arabic, Pakistan)", "sd-PK", "SIP"},
    {0x085D, 1252, u"Inuktitut (Latin, Canada)", "iu-CA", "IUK"},
    {0x085F, 1252, u"Central Atlas Tamazight (Latin, Algeria)", "tzm-DZ", "TZM"},
    {0x0860, 0, u"Kashmiri (Devanagari, India)", "ks-IN", "KSI"},
    {0x0861, 0, u"Nepali (India)", "ne-IN", "NEI"},
    {0x0867, 1252, u"Fula (Latin, Senegal)", "ff-SN", "FUL"},
    {0x086B, 1252, u"Quechua (Ecuador)", "qu-EC", "QUE"},
    {0x0873, 0, u"Tigrinya (Eritrea)", "ti-ER", "TIE"},
    {0x0C01, 1256, u"Arabic (Egypt)", "ar-EG", "ARE"},
    {0x0C04, 950, u"Chinese (Traditional, Hong Kong SAR China)", "zh-HK", "ZHH"},
    {0x0C07, 1252, u"German (Austria)", "de-AT", "DEA"},
    {0x0C09, 1252, u"English (Australia)", "en-AU", "ENA"},
    {0x0C0A, 1252, u"Spanish (Spain)", "es-ES", "ESN"},
    {0x0C0C, 1252, u"French (Canada)", "fr-CA", "FRC"},
    {0x0C1A, 1251, u"Serbian (Cyrillic, Serbia)", "sr-CS", "SRB"},
    {0x0C3B, 1252, u"Northern Sami (Finland)", "se-FI", "SMG"},
    {0x0C50, 0, u"Mongolian (Mongolian, Mongolia)", "mn-MN", "MNM"},
    {0x0C51, 0, u"Dzongkha (Bhutan)", "dz-BT", "DZO"},
    {0x0C6B, 1252, u"Quechua (Peru)", "qu-PE", "QUP"},
    {0x1001, 1256, u"Arabic (Libya)", "ar-LY", "ARL"},
    {0x1004, 936, u"Chinese (Simplified, Singapore)", "zh-SG", "ZHI"},
    {0x1007, 1252, u"German (Luxembourg)", "de-LU", "DEL"},
    {0x1009, 1252, u"English (Canada)", "en-CA", "ENC"},
    {0x100A, 1252, u"Spanish (Guatemala)", "es-GT", "ESG"},
    {0x100C, 1252, u"French (Switzerland)", "fr-CH", "FRS"},
    {0x101A, 1250, u"Croatian (Bosnia & Herzegovina)", "hr-BA", "HRB"},
    {0x103B, 1252, u"Lule Sami (Norway)", "smj-NO", "SMJ"},
    {0x105F, 0, u"Central Atlas Tamazight (Tifinagh, Morocco)", "tzm-MA", "TZT"},
    {0x1401, 1256, u"Arabic (Algeria)", "ar-DZ", "ARG"},
    {0x1404, 950, u"Chinese (Traditional, Macao SAR China)", "zh-MO", "ZHM"},
    {0x1407, 1252, u"German (Liechtenstein)", "de-LI", "DEC"},
    {0x1409, 1252, u"English (New Zealand)", "en-NZ", "ENZ"},
    {0x140A, 1252, u"Spanish (Costa Rica)", "es-CR", "ESC"},
    {0x140C, 1252, u"French (Luxembourg)", "fr-LU", "FRL"},
    {0x141A, 1250, u"Bosnian (Latin, Bosnia & Herzegovina)", "bs-BA", "BSB"},
    {0x143B, 1252, u"Lule Sami (Sweden)", "smj-SE", "SMK"},
    {0x1801, 1256, u"Arabic (Morocco)", "ar-MA", "ARM"},
    {0x1809, 1252, u"English (Ireland)", "en-IE", "ENI"},
    {0x180A, 1252, u"Spanish (Panama)", "es-PA", "ESA"},
    {0x180C, 1252, u"French (Monaco)", "fr-MC", "FRM"},
    {0x181A, 1250, u"Serbian (Latin, Bosnia & Herzegovina)", "sr-BA", "SRS"},
    {0x183B, 1252, u"Southern Sami (Norway)", "sma-NO", "SMA"},
    {0x1C01, 1256, u"Arabic (Tunisia)", "ar-TN", "ART"},
    {0x1C09, 1252, u"English (South Africa)", "en-ZA", "ENS"},
    {0x1C0A, 1252, u"Spanish (Dominican Republic)", "es-DO", "ESD"},
    {0x1C0C, 1252, u"French (Caribbean)", "fr-029", "FRE"},
    {0x1C1A, 1251, u"Serbian (Cyrillic, Bosnia & Herzegovina)", "sr-BA", "SRN"},
    {0x1C3B, 1252, u"Southern Sami (Sweden)", "sma-SE", "SMB"},
    {0x2001, 1256, u"Arabic (Oman)", "ar-OM", "ARO"},
    {0x2009, 1252, u"English (Jamaica)", "en-JM", "ENJ"},
    {0x200A, 1252, u"Spanish (Venezuela)", "es-VE", "ESV"},
    {0x200C, 1252, u"French (R\u00E9union)", "fr-RE", "FRR"},
    {0x201A, 1251, u"Bosnian (Cyrillic, Bosnia & Herzegovina)", "bs-BA", "BSC"},
    {0x203B, 1252, u"Skolt Sami (Finland)", "sms-FI", "SMS"},
    {0x2401, 1256, u"Arabic (Yemen)", "ar-YE", "ARY"},
    {0x2409, 1252, u"English (Caribbean)", "en-029", "ENB"},
    {0x240A, 1252, u"Spanish (Colombia)", "es-CO", "ESO"},
    {0x240C, 1252, u"French (Congo - Kinshasa)", "fr-CD", "FRD"},
    {0x241A, 1250, u"Serbian (Latin, Serbia)", "sr-RS", "SRM"},
    {0x243B, 1252, u"Inari Sami (Finland)", "smn-FI", "SMN"},
    {0x2801, 1256, u"Arabic (Syria)", "ar-SY", "ARS"},
    {0x2809, 1252, u"English (Belize)", "en-BZ", "ENL"},
    {0x280A, 1252, u"Spanish (Peru)", "es-PE", "ESR"},
    {0x280C, 1252, u"French (Senegal)", "fr-SN", "FRN"},
    {0x281A, 1251, u"Serbian (Cyrillic, Serbia)", "sr-RS", "SRO"},
    {0x2C01, 1256, u"Arabic (Jordan)", "ar-JO", "ARJ"},
    {0x2C09, 1252, u"English (Trinidad & Tobago)", "en-TT", "ENT"},
    {0x2C0A, 1252, u"Spanish (Argentina)", "es-AR", "ESS"},
    {0x2C0C, 1252, u"French (Cameroon)", "fr-CM", "FRI"},
    {0x2C1A, 1250, u"Serbian (Latin, Montenegro)", "sr-ME", "SRP"},
    {0x3001, 1256, u"Arabic (Lebanon)", "ar-LB", "ARB"},
    {0x3009, 1252, u"English (Zimbabwe)", "en-ZW", "ENW"},
    {0x300A, 1252, u"Spanish (Ecuador)", "es-EC", "ESF"},
    {0x300C, 1252, u"French (C\u00F4te d\u2019Ivoire)", "fr-CI", "FRI"},
    {0x301A, 1251, u"Serbian (Cyrillic, Montenegro)", "sr-ME", "SRQ"},
    {0x3401, 1256, u"Arabic (Kuwait)", "ar-KW", "ARK"},
    {0x3409, 1252, u"English (Philippines)", "en-PH", "ENP"},
    {0x340A, 1252, u"Spanish (Chile)", "es-CL", "ESL"},
    {0x340C, 1252, u"French (Mali)", "fr-ML", "FRF"},
    {0x3801, 1256, u"Arabic (United Arab Emirates)", "ar-AE", "ARU"},
    {0x3809, 1252, u"English (Indonesia)", "en-ID", "ENO"},
    {0x380A, 1252, u"Spanish (Uruguay)", "es-UY", "ESY"},
    {0x380C, 1252, u"French (Morocco)", "fr-MA", "FRO"},
    {0x3C01, 1256, u"Arabic (Bahrain)", "ar-BH", "ARH"},
    {0x3C09, 1252, u"English (Hong Kong SAR China)", "en-HK", "ENH"},
    {0x3C0A, 1252, u"Spanish (Paraguay)", "es-PY", "ESZ"},
    {0x3C0C, 1252, u"French (Haiti)", "fr-HT", "FRH"},
    {0x4001, 1256, u"Arabic (Qatar)", "ar-QA", "ARQ"},
    {0x4009, 1252, u"English (India)", "en-IN", "ENN"},
    {0x400A, 1252, u"Spanish (Bolivia)", "es-BO", "ESB"},
    {0x4409, 1252, u"English (Malaysia)", "en-MY", "ENM"},
    {0x440A, 1252, u"Spanish (El Salvador)", "es-SV", "ESE"},
    {0x4809, 1252, u"English (Singapore)", "en-SG", "ENE"},
    {0x480A, 1252, u"Spanish (Honduras)", "es-HN", "ESH"},
    {0x4C0A, 1252, u"Spanish (Nicaragua)", "es-NI", "ESI"},
    {0x500A, 1252, u"Spanish (Puerto Rico)", "es-PR", "ESU"},
    {0x540A, 1252, u"Spanish (United States)", "es-US", "EST"},
    {0x580A, 1252, u"Spanish (Latin America)", "es-419", "ESJ"},
    {0x5C0A, 1252, u"Spanish (Cuba)", "es-CU", "ESK"},
    {0xE40C, 1252, u"French (Northern Africa)", "fr-015", "FRA"},
};

constexpr bool sortedUnique()
{
    for (std::size_t i = 1; i < std::size(kLocales); ++i)
        if (kLocales[i - 1].lcid >= kLocales[i].lcid) return false;
    return true;
}
static_assert(sortedUnique(), "the locale table must be sorted by LCID without repeats");

constexpr std::uint32_t kEnUS = 0x0409;

} // namespace

std::span<const LocaleEntry> systemLocales() { return kLocales; }

const LocaleEntry* findLocale(std::uint32_t lcid)
{
    const auto* end = std::end(kLocales);
    const auto* it = std::lower_bound(std::begin(kLocales), end, lcid,
                                      [](const LocaleEntry& e, std::uint32_t v) { return e.lcid < v; });
    return (it != end && it->lcid == lcid) ? it : nullptr;
}

const LocaleEntry* findLocaleByTag(const QString& tag)
{
    for (const auto& e : kLocales)
        if (tag.compare(QLatin1String(e.tag), Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

std::uint32_t userDefaultLCID()
{
    static const std::uint32_t lcid = [] {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            QByteArray v = qgetenv(var);
            if (v.isEmpty()) continue;
            // "de_DE.UTF-8@euro" -> "de-DE"
            const qsizetype cut = v.indexOf('.');
            if (cut >= 0) v.truncate(cut);
            const qsizetype at = v.indexOf('@');
            if (at >= 0) v.truncate(at);
            if (const LocaleEntry* e =
                    findLocaleByTag(QString::fromLatin1(v).replace(QLatin1Char('_'), QLatin1Char('-'))))
                return e->lcid;
            break;
        }
        return kEnUS;
    }();
    return lcid;
}

std::uint32_t threadLocale() { return userDefaultLCID(); }

} // namespace kx

namespace {
const kx::LocaleEntry& entryAt(int index)
{
    const auto all = kx::systemLocales();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return all[static_cast<std::size_t>(index)];
}
} // namespace

int TLanguages::Count() const { return static_cast<int>(kx::systemLocales().size()); }
QString TLanguages::Name(int index) const { return QString::fromUtf16(entryAt(index).displayName); }
std::uint32_t TLanguages::LocaleID(int index) const { return entryAt(index).lcid; }
QString TLanguages::Ext(int index) const { return QString::fromLatin1(entryAt(index).abbreviation); }
QString TLanguages::LocaleName(int index) const { return QString::fromLatin1(entryAt(index).tag); }
int TLanguages::IndexOf(std::uint32_t lcid) const
{
    const kx::LocaleEntry* e = kx::findLocale(lcid);
    return e ? static_cast<int>(e - kx::systemLocales().data()) : -1;
}

TLanguages& Languages()
{
    static TLanguages languages;
    return languages;
}
