/*
 * Checks that a form body is split into decoded name and value pairs in their order, and refused
 * whole when malformed.
 */
#include "app/gmdevserver/server/FormBody.h"

#include <gtest/gtest.h>

namespace gmdev {
namespace {

TEST(FormBody, FieldsKeepTheirOrderAndAreDecoded) {
    const auto fields = ParseFormBody("b=2&a=x+y%26z&empty=&flag&c=%7B%22k%22%3A1%7D");
    ASSERT_TRUE(fields.has_value());
    const FormFields expected{{"b", "2"}, {"a", "x y&z"}, {"empty", ""}, {"flag", ""}, {"c", "{\"k\":1}"}};
    EXPECT_EQ(*fields, expected);
    EXPECT_EQ(*FindField(*fields, "a"), "x y&z");
    EXPECT_EQ(FindField(*fields, "missing"), nullptr);
}

TEST(FormBody, BrokenEscapesAndNamelessFieldsAreRefused) {
    // In the last body the broken escape sits in a name, and the good field before it is lost too.
    for (const char* body : {"a=%", "a=%4", "a=%zz", "=value", "a=1&%2=x"}) {
        EXPECT_FALSE(ParseFormBody(body).has_value()) << body;
    }
    EXPECT_TRUE(ParseFormBody("").value().empty());
}

}  // namespace
}  // namespace gmdev
