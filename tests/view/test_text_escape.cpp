#include <gtest/gtest.h>

#include <string>

#include "view/text_escape.h"

using namespace keldo;

namespace {

struct EscapeCase {
    const char* what;
    std::string input;
    std::string json;
    std::string xml;
};

// Markup, quotes, control bytes, valid UTF-8 of every length, and bytes that are not UTF-8
// (read as Latin-1, never dropped).
TEST(TextEscape, JsonAndXmlForms) {
    const EscapeCase cases[] = {
        {"plain", "H2a2a1 sample_7", "\"H2a2a1 sample_7\"", "H2a2a1 sample_7"},
        {"end of script", "</script><!--", "\"\\u003c/script\\u003e\\u003c!--\"", "&lt;/script&gt;&lt;!--"},
        {"quotes and backslash", "a\"b'c\\d&", "\"a\\\"b'c\\\\d\\u0026\"", "a&quot;b&apos;c\\d&amp;"},
        {"control bytes", std::string("a\tb\nc\x01", 6) + std::string(1, '\0'), "\"a\\tb\\nc\\u0001\\u0000\"",
         "a\tb\nc&#xFFFD;&#xFFFD;"},
        {"two-byte UTF-8", "Mu\xC3\xB1oz", "\"Mu\\u00f1oz\"", "Mu&#xF1;oz"},
        {"three-byte UTF-8", "\xE2\x82\xAC", "\"\\u20ac\"", "&#x20AC;"},
        {"four-byte UTF-8", "\xF0\x9F\xA7\xAC", "\"\\ud83e\\uddec\"", "&#x1F9EC;"},
        {"Latin-1 byte", "Mu\xF1oz", "\"Mu\\u00f1oz\"", "Mu&#xF1;oz"},
        {"truncated sequence", "x\xE2\x82", "\"x\\u00e2\\u0082\"", "x&#xE2;&#x82;"},
        {"overlong form", "\xC0\xAF", "\"\\u00c0\\u00af\"", "&#xC0;&#xAF;"},
        {"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\"", "&#xED;&#xA0;&#x80;"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(json_string(c.input), c.json) << c.what;
        EXPECT_EQ(xml_text(c.input), c.xml) << c.what;
    }
}

}  // namespace
