/*
 * Pins down how scripts run on objects: the order of triggered and posted events, what an error
 * ends, how arguments and values convert, and what happens to references once their object is
 * destroyed. Triggered events run inside the caller, while posted ones wait in a queue that is
 * emptied before the outermost trigger_event returns, so the tests can check the result straight
 * after the call. The scripts append to the fixture's log, and its order is the main evidence.
 * Errors are checked in two places, the application's list and the ones shown through the
 * ScriptedUi.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/application.h"
#include "runtime/args.h"
#include "runtime/builtins.h"
#include "runtime/scripted_ui.h"

namespace pb {
namespace {

// Gives each test a fresh application and an empty log. Tests that loop over cases must clear the
// log and the application's errors themselves.
class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = std::make_shared<ScriptedUi>();
    reset_application(ui);
  }
  std::shared_ptr<ScriptedUi> ui;
  std::vector<std::string> log;
};

TEST_F(Events, TriggerRunsAtOnceAndNestsWhilePostWaitsForTheTopLevelScript) {
  NonVisualObject o("n_obj");
  o.on_event("outer", [&] {
    log.push_back("outer begins");
    // Posted before inner is triggered, yet it must run only after outer has ended, so "later"
    // follows "outer ends" in the log.
    o.post_event("later");
    o.trigger_event("inner");
    log.push_back("outer ends");
  });
  o.on_event("inner", [&] {
    log.push_back("inner begins");
    o.trigger_event("innermost");
    log.push_back("inner ends");
  });
  o.on_event("innermost", [&] { log.push_back("innermost"); });
  o.on_event("later", [&] {
    log.push_back("later");
    // Posted while the queue is already being emptied; it still has to run before the outermost
    // trigger_event returns.
    o.post_event("even later");
  });
  o.on_event("even later", [&] { log.push_back("even later"); });

  o.trigger_event("outer");
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner begins", "innermost", "inner ends", "outer ends",
                                           "later", "even later"}));
}

TEST_F(Events, PostedEventsKeepTheirOrderAndArguments) {
  NonVisualObject o("n_obj");
  o.on_event("go", [&] {
    // Both posts name the same event, so the test fails if they are merged, swapped or made to
    // share one argument list.
    o.post_event("a", {1});
    o.post_event("a", {2});
  });
  o.on_event("a", PowerObject::Script([&](const Args& a) {
               log.push_back("a" + a.at(0).to_string());
               return 0L;
             }));
  o.trigger_event("go");
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));
}

// A failing run-time operation, and whatever else a script's work may throw (a file system's error, a
// library's runtime_error, no memory left), ends that script: the caller goes on, the error is shown to the
// person with the event it ended, and nothing leaves the event. A test person asked what the test did not
// foresee still ends the test.
TEST_F(Events, AnyErrorAScriptThrowsEndsOnlyThatScript) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    // Compared as a substring, because the full message also names the event and the wording of
    // library errors may vary.
    const char* shown;  // part of the error's text
  };
  const Case cases[] = {
      {"a failing run-time operation",
       [] {
         // A Ref that was never given an object; the arrow itself raises the run-time error.
         Ref<NonVisualObject> gone;
         gone->classname();  // no object there
       },
       "failing"},
      {"a file system's error",
       [] {
         throw std::filesystem::filesystem_error("temp_directory_path", "/nowhere",
                                                 std::make_error_code(std::errc::not_a_directory));
       },
       "temp_directory_path"},
      {"a runtime_error", [] { throw std::runtime_error("Expression column 3: bad"); }, "Expression column 3: bad"},
      {"no memory left", [] { throw std::bad_alloc(); }, "bad_alloc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    app().clear_errors();
    ui->errors.clear();
    // A new object for each case, since on_event adds a script to those already there; reusing one
    // would run the earlier cases' scripts again.
    NonVisualObject o("n_obj");
    o.on_event("caller", [&] {
      log.push_back("caller before");
      o.trigger_event("failing");
      log.push_back("caller after");
    });
    o.on_event("failing", [&] {
      c.fail();
      // Reached only if fail() returned normally, which would then show up in the log comparison.
      log.push_back("never");
    });
    EXPECT_NO_THROW(o.trigger_event("caller"));
    EXPECT_EQ(log, (std::vector<std::string>{"caller before", "caller after"}));
    // ASSERT rather than EXPECT, because the next lines read element 0.
    ASSERT_EQ(app().errors().size(), 1u);
    EXPECT_NE(app().errors()[0].find(c.shown), std::string::npos) << app().errors()[0];
    EXPECT_NE(app().errors()[0].find("failing"), std::string::npos) << app().errors()[0];
    EXPECT_EQ(ui->errors.size(), 1u);
  }
  NonVisualObject o("n_obj");
  o.on_event("asks", [&] { messagebox("提示", "没有预料的问题"); });
  // No answer was prepared for this message box, so UnexpectedDialog passes through trigger_event
  // instead of being recorded as a script error.
  EXPECT_THROW(o.trigger_event("asks"), UnexpectedDialog);
}

TEST_F(Events, AncestorScriptRunsFirstAndItsFailureEndsTheDescendantScript) {
  NonVisualObject o("uo_button");
  bool ancestor_fails = false;
  o.on_event("clicked", [&] {
    log.push_back("ancestor");
    if (ancestor_fails) throw RuntimeError("index out of range");
  });
  // A second script for the same event joins the first instead of replacing it, and they run in
  // the order they were added.
  o.on_event("clicked", [&] { log.push_back("descendant"); });
  o.trigger_event("clicked");
  ancestor_fails = true;
  o.trigger_event("clicked");
  // The log is not cleared between the two triggers: the first adds both entries, the second only
  // "ancestor", since the error stops the chain.
  EXPECT_EQ(log, (std::vector<std::string>{"ancestor", "descendant", "ancestor"}));
}

TEST_F(Events, MissingEventIsANoOpMissingFunctionIsAnError) {
  NonVisualObject o("n_obj");
  // An event without a script returns -1, which tells it apart from a script that ran and returned
  // 0.
  EXPECT_EQ(o.trigger_event("ue_nothing"), -1);
  EXPECT_THROW(o.call_function("of_nothing"), RuntimeError);
  // Names are matched without regard to case: defined as "Of_Twice", called as "of_twice". The
  // same holds for the event below, whose script's return value comes back from trigger_event.
  o.define_function("Of_Twice", [](const Args& a) { return Value(a.at(0).to_long() * 2); });
  EXPECT_EQ(o.call_function("of_twice", {21}).to_long(), 42);
  o.on_event("UE_Result", PowerObject::Script([](const Args&) { return 7L; }));
  EXPECT_EQ(o.trigger_event("ue_result"), 7);
}

TEST_F(Events, APostedEventForAnObjectThatHasGoneIsDropped) {
  NonVisualObject host("n_host");
  auto target = std::make_unique<NonVisualObject>("n_target");
  target->on_event("ue_late", [&] { log.push_back("late"); });
  host.on_event("go", [&] {
    target->post_event("ue_late");
    // Destroys the object while its event is still queued, as the queue is not emptied before this
    // script ends. Running "ue_late" then would use a dead object.
    target.reset();
  });
  host.trigger_event("go");
  EXPECT_TRUE(log.empty());
}

TEST_F(Events, ReferencesKnowWhenTheirObjectHasGone) {
  auto o = std::make_unique<NonVisualObject>("n_obj");
  Ref<NonVisualObject> r(o.get());
  // Neither the Ref nor the Value owns the object: resetting the unique_ptr destroys it, and both
  // must report that. Using the Ref afterwards throws instead of following a dangling pointer.
  Value v(o.get());
  EXPECT_TRUE(r.valid());
  EXPECT_TRUE(v.to_object().valid());
  o.reset();
  EXPECT_FALSE(r.valid());
  EXPECT_FALSE(v.to_object().valid());
  EXPECT_THROW(r->classname(), RuntimeError);
}

// The screen's one sync point: it must see every person's step and every outermost script, each once
// and only after the events they posted have run, and never in the middle of a script.
TEST_F(Events, TheStepObserverHearsOfEachStepAndOutermostScriptAfterItsPostedEvents) {
  NonVisualObject o("n_obj");
  std::vector<std::string> seen;
  // Notes the last log entry at each call, so seen shows what had finished just before the
  // observer was told. For "outer" that must be "later", the posted event, and not "inner".
  app().set_step_observer([&] { seen.push_back(log.empty() ? "" : log.back()); });
  o.on_event("outer", [&] {
    log.push_back("outer");
    o.post_event("later");
    o.trigger_event("inner");
  });
  o.on_event("inner", [&] { log.push_back("inner"); });
  o.on_event("later", [&] { log.push_back("later"); });
  // A dialog's person acts while the script that opened the dialog still runs.
  o.on_event("opens dialog", [&] {
    log.push_back("dialog open");
    // A step nested in a running script is reported on its own, before "dialog closed" is logged.
    app().step([&] { log.push_back("person in dialog"); });
    log.push_back("dialog closed");
  });

  o.trigger_event("outer");
  EXPECT_EQ(seen, (std::vector<std::string>{"later"}));
  // The trigger inside the step is not reported separately: one step adds one entry.
  app().step([&] { o.trigger_event("outer"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"later", "later"}));
  // Adds two entries: the person's inner step first, then the outer step once the script has
  // closed the dialog.
  app().step([&] { o.trigger_event("opens dialog"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"later", "later", "person in dialog", "dialog closed"}));

  // Also needed because the observer refers to the local seen, while the application outlives this
  // test. The count staying at 4 shows that it is no longer called.
  app().set_step_observer(nullptr);
  o.trigger_event("outer");
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Events, ValuesConvertAsTheRunTimeDoes) {
  EXPECT_TRUE(Value().is_null());
  EXPECT_EQ(Value().to_string(), "");
  EXPECT_EQ(Value(0.5).to_string(), "0.5");
  EXPECT_EQ(Value(2.0).to_string(), "2");
  EXPECT_EQ(Value("12").to_long(), 12);
  EXPECT_EQ(Value("x").to_long(), 0);
  EXPECT_FALSE(Value(std::optional<std::string>{}).to_optional_string().has_value());
  // An empty string is a value and must not turn into null on the way through.
  EXPECT_EQ(Value(std::optional<std::string>{""}).to_optional_string(), std::optional<std::string>{""});
}

// A script that declares (integer, string, object of class n_target) and records what it read.
TEST_F(Events, ArgumentsOfTheWrongNumberOrTypeEndTheScriptAsARunTimeError) {
  NonVisualObject target("n_target");
  Structure structure("struc_data");
  auto gone = std::make_unique<NonVisualObject>("n_target");
  // Made while the object still exists, then left pointing at nothing by the reset. As an argument
  // it must read like a null object, not fail as a wrong type.
  const Value gone_value(gone.get());
  gone.reset();
  NonVisualObject o("n_obj");
  o.on_event("ue_take", PowerObject::Script([&](const Args& a) {
               // The arguments are read before anything is logged, so one that cannot be read
               // leaves the log empty. A null integer reads as 0, and a double is accepted only if
               // it is whole: 7.0 gives 7, but 7.5 ends the script.
               const auto count = integer_arg<std::int16_t>(a, 0, "ai_count");
               const std::optional<std::string> text = optional_string_arg(a, 1, "as_text");
               Ref<NonVisualObject> object = object_arg<NonVisualObject>(a, 2, "ao_target");
               log.push_back(std::to_string(count) + " " + text.value_or("<null>") + " " +
                             (object.valid() ? object->classname() : "<none>"));
               return 1L;
             }));
  struct Case {
    const char* what;
    Args args;
    const char* outcome;  // what the script read, or the start of the error it ended with
  } cases[] = {
      {"all there", {7, "x", Value(target)}, "7 x n_target"},
      {"whole double", {7.0, "x", Value(target)}, "7 x n_target"},
      {"nulls", {Value(), Value(), Value()}, "0 <null> <none>"},
      {"object gone", {1, "", gone_value}, "1  <none>"},
      {"extra argument", {1, "", Value(target), 99}, "1  n_target"},
      {"none", {}, "Argument 1 (ai_count) missing"},
      {"two of three", {1, "x"}, "Argument 3 (ao_target) missing"},
      {"string for integer", {"7", "x", Value(target)},
       "Argument 1 (ai_count): a whole number in range expected, a string given"},
      {"fraction", {7.5, "x", Value(target)}, "Argument 1 (ai_count): a whole number in range expected, a number"},
      {"beyond 16 bits", {40000, "x", Value(target)}, "Argument 1 (ai_count): a whole number in range"},
      {"huge double", {1e30, "x", Value(target)}, "Argument 1 (ai_count): a whole number in range"},
      {"not a number", {std::nan(""), "x", Value(target)}, "Argument 1 (ai_count)"},
      {"boolean", {true, "x", Value(target)}, "Argument 1 (ai_count): a whole number in range expected, a boolean"},
      {"number for string", {1, 2, Value(target)}, "Argument 2 (as_text): a string expected, an integer given"},
      {"string for object", {1, "x", "n_target"}, "Argument 3 (ao_target): an object expected, a string given"},
      {"object of another class", {1, "x", Value(structure)},
       "Argument 3 (ao_target): an object of the declared class expected, an object of class struc_data given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    app().clear_errors();
    long result = 0;
    EXPECT_NO_THROW(result = o.trigger_event("ue_take", c.args));
    // Tells the two kinds of row apart by their text: an outcome that starts with "Argument"
    // expects an error, any other expects a normal run. A successful row must therefore never
    // start with that word.
    if (std::string(c.outcome).rfind("Argument", 0) == 0) {
      EXPECT_TRUE(log.empty());
      // A script ended by an error gives 0, while one that runs to its end returns 1.
      EXPECT_EQ(result, 0);
      ASSERT_EQ(app().errors().size(), 1u);
      // Only the start is compared, so rows may leave off the end of a long message.
      EXPECT_EQ(app().errors()[0].rfind(c.outcome, 0), 0u) << app().errors()[0];
      EXPECT_NE(app().errors()[0].find("(event ue_take of n_obj)"), std::string::npos);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(log, std::vector<std::string>{c.outcome});
      EXPECT_TRUE(app().errors().empty());
    }
  }
  // These are not cleared in the loop, so they add up to one shown error for each of the 11
  // failing rows. Adding or removing such a row changes this number.
  EXPECT_EQ(ui->errors.size(), 11u);
}

}  // namespace
}  // namespace pb
