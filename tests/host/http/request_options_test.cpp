/*
 * Pins down how send_request reads its arguments, through the error text a caller gets back. One
 * test feeds it missing or mistyped options and expects an exact message for each. The other shows
 * which oddities are tolerated: its arguments get past reading and fail later, on the URL.
 */
#include <gtest/gtest.h>

#include "send_request_caller.h"

namespace korvane {
namespace {

// Every row differs from a usable request in its options, so the message can be traced to one
// cause. A null url counts as a wrong type, not as a missing field.
TEST(SendRequestArguments, BridgeTextsForMissingAndMistypedOptions) {
  // The first row repeats the command name after this prefix, because there the whole opts key is
  // absent rather than one of its fields.
  const std::string prefix = "invalid args `opts` for command `send_request`: ";
  const std::pair<Json, std::string> cases[] = {
      {Json::object(), prefix + "command send_request missing required key opts"},
      {Json{{"opts", {{"method", "GET"}, {"headers", Json::object()}}}},
       prefix + "missing field `url`"},
      {Json{{"opts", {{"url", "http://h/"}, {"headers", Json::object()}}}},
       prefix + "missing field `method`"},
      {Json{{"opts", {{"method", "GET"}, {"url", "http://h/"}}}},
       prefix + "missing field `headers`"},
      {Json{{"opts", {{"method", 5}, {"url", "http://h/"}, {"headers", Json::object()}}}},
       prefix + "invalid type: integer `5`, expected a string"},
      {Json{{"opts", {{"method", "GET"}, {"url", nullptr}, {"headers", Json::object()}}}},
       prefix + "invalid type: null, expected a string"},
      {Json{{"opts", {{"method", "GET"}, {"url", "http://h/"}, {"headers", Json::array()}}}},
       prefix + "invalid type: sequence, expected a map"},
      {Json{{"opts", {{"method", "GET"}, {"url", "http://h/"}, {"headers", {{"X-A", 1}}}}}},
       prefix + "invalid type: integer `1`, expected a string"},
      {Json{{"opts",
             {{"method", "GET"},
              {"url", "http://h/"},
              {"headers", Json::object()},
              {"body", true}}}},
       prefix + "invalid type: boolean `true`, expected a string"},
      {Json{{"opts",
             {{"method", "GET"},
              {"url", "http://h/"},
              {"headers", Json::object()},
              {"requestId", 7}}}},
       prefix + "invalid type: integer `7`, expected a string"},
      {Json{{"opts", "GET http://h/"}},
       prefix + "invalid type: string \"GET http://h/\", expected struct RequestOptions"},
      // A wrong type is met before the end of the object shows what is missing.
      {Json{{"opts", {{"url", 1}}}}, prefix + "invalid type: integer `1`, expected a string"},
  };
  testing::SendRequestCaller caller;
  for (const auto& [arguments, failure] : cases) {
    Outcome outcome = caller.call(arguments);
    // Stops at the first call that unexpectedly succeeds, since error() has meaning only after a
    // failure.
    ASSERT_FALSE(outcome) << failure;
    EXPECT_EQ(outcome.error(), failure);
  }
}

TEST(SendRequestArguments, UnknownFieldsAreIgnoredAndBodyAndIdMayBeAbsentOrNull) {
  testing::SendRequestCaller caller;
  // Unknown keys appear at both levels, "timeout" inside opts and "extra" beside it. The body is
  // left out and requestId is null, which covers both ways of not giving an optional field.
  Outcome outcome = caller.call(Json{{"opts",
                                      {{"method", "get"},
                                       {"url", "/relative"},
                                       {"headers", Json::object()},
                                       {"timeout", 5},
                                       {"requestId", nullptr}}},
                                     {"extra", true}});
  // A relative URL makes the call fail without contacting a server, and the message differs from
  // any argument error, so it proves that reading got through.
  ASSERT_FALSE(outcome);
  // Reading succeeded; the request itself is what is refused.
  EXPECT_EQ(outcome.error(), "builder error for url (/relative): relative URL without a base");
}

}  // namespace
}  // namespace korvane
