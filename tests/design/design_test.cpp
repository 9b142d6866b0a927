// The design layer as a library: a draft from parameters by symbol, finished and
// evaluated, gives the figures the design command prints; and the failure table's
// lists of entered figures are the ones the model's values depend on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "base/failure_quantities.h"
#include "design/draft.h"
#include "design/evaluate.h"
#include "model/design.h"
#include "study/study.h"

namespace korvane {
namespace {

// The figures of one design by symbol equal, value and unit, the design command's JSON
// of the same parameters given by --set.
TEST(Design, FiguresBySymbolAreTheDesignCommands) {
  struct Case {
    UnitSystem units;
    std::vector<std::pair<std::string, std::string>> given;  // name, value as --set writes it
  };
  const Case cases[] = {
      {UnitSystem::Us, {{"kind", "powered"}, {"B", "45"}, {"W", "1200"}}},
      {UnitSystem::Si, {{"kind", "powered"}, {"S", "11.5"}, {"W", "540"}, {"construction", "metal"}}},
      {UnitSystem::Si, {{"kind", "glider"}, {"B", "15"}, {"BHP", "40"}}},  // BHP: the glider's own
  };
  for (const Case& c : cases) {
    DesignDraft draft;
    std::vector<std::string> args = {"design", "--table", "--format", "json", "--units",
                                     c.units == UnitSystem::Si ? "si" : "us"};
    for (const auto& [name, text] : c.given) {
      args.insert(args.end(), {"--set", name + "=" + text});
      applyAssignment(draft, takesText(name) ? givenText("test", name, text) : givenNumber("test", name, std::stod(text)),
                      c.units);
    }
    SCOPED_TRACE(args.back());
    EstimateOptions estimate = draft.estimate;
    const DesignResult r = evaluateDesign(finishDesign(draft), true, &estimate, &draft.performance);
    CommandIo io;
    ASSERT_EQ(runCommand(args, io, {}), 0) << io.err;
    const nlohmann::json json = nlohmann::json::parse(io.out);
    int compared = 0;
    const std::pair<nlohmann::json, std::string> groups[] = {
        {json["inputs"], ""}, {json["outputs"], ""}, {json["table"]["figures"], ""}, {json["estimate"], "estimate."}};
    for (const auto& [group, prefix] : groups)
      for (const auto& [member, shown] : group.items()) {
        if (shown.is_array()) continue;  // the designer's tables (cross_country, ...) are no figures
        const ShownFigure f = figureBySymbol(prefix + member, r, c.units);
        ASSERT_NE(f.quantity, nullptr) << member;
        EXPECT_EQ(std::string(f.unit), shown["unit"].get<std::string>()) << member;
        if (shown["value"].is_null()) {
          EXPECT_FALSE(f.value) << member;
        } else {
          EXPECT_EQ(f.value, shown["value"].get<double>()) << member;
        }
        ++compared;
      }
    EXPECT_GT(compared, 30);
  }
  EXPECT_EQ(figureBySymbol("nothing", evaluateDesign(defaultParameters, false), UnitSystem::Us).quantity, nullptr);
}

// What a draft refuses, by where it was given: the message names the place and the name.
TEST(Design, TheDraftRefusesWithTheMessageOfItsPlace) {
  const auto refusal = [](const std::vector<Assignment>& given) {
    DesignDraft draft;
    try {
      for (const Assignment& a : given) applyAssignment(draft, a, UnitSystem::Us);
      (void)finishDesign(draft);
    } catch (const UsageError& e) {
      return e.message;
    }
    return std::string("accepted");
  };
  EXPECT_EQ(refusal({givenNumber("row 1", "Bx", 40)}).substr(0, 33), "row 1: Bx: unknown name; did you ");
  EXPECT_EQ(refusal({givenText("row 2", "W", "heavy")}).substr(0, 34), "row 2: W: \"heavy\" is not a number;");
  EXPECT_EQ(refusal({givenNumber("a", "S", 120), givenNumber("b", "CLmax", 1.3)}).substr(0, 47),
            "b: CLmax: S and CLmax cannot both be given (CLm");
  EXPECT_EQ(refusal({givenNumber("a", "S", 1e-40)}).substr(0, 30), "a: S: CLmax = 391 W / (S Vs1^2");
  EXPECT_EQ(refusal({givenText("k", "kind", "P"), givenNumber("b", "B", 30)}), "accepted");
}

// A glider's stand-in engine values and S into CLmax: finishing gives what a pass of the
// dialogue computes with.
TEST(Design, FinishingGivesTheGliderItsValuesAndSItsCLmax) {
  DesignDraft draft;
  applyAssignment(draft, givenNumber("t", "BHP", 80), UnitSystem::Us);
  const InputParameters glider = finishDesign(draft);
  InputParameters expected = defaultParameters;
  expected.glider = 1.0f;
  setGliderPropulsion(expected);
  EXPECT_EQ(glider.BHP, expected.BHP);
  EXPECT_EQ(glider.Dp, expected.Dp);
  EXPECT_TRUE(unusedByGlider("BHP") && unusedByGlider("RPM") && !unusedByGlider("B"));

  applyAssignment(draft, givenText("t", "kind", "powered"), UnitSystem::Us);
  applyAssignment(draft, givenNumber("t", "S", 120), UnitSystem::Us);
  const InputParameters powered = finishDesign(draft);
  EXPECT_EQ(powered.BHP, 80.0f);
  OutputParameters out{};
  computeDesign(powered, out);
  EXPECT_NEAR(out.S, 120.0f, 0.01f);
}

// The values a failure report names: for every row of the failure table whose quantity
// has a value, each entered figure that changes it, changed alone (up or down, in a
// powered design and in a glider), is on the row's list; and for the design
// calculations and a table row's columns the list holds nothing else. (The last row's
// airspeed and what follows from it may also come from Vs1, through the row a search
// starts from, which small changes do not show.)
TEST(Design, EveryFailureRowListsTheFiguresItsValueComesFrom) {
  InputParameters powered = defaultParameters;
  powered.glider = 0.0f;
  InputParameters glider = defaultParameters;
  glider.glider = 1.0f;
  setGliderPropulsion(glider);
  // The value of a row's quantity in a design; nothing for a step no record keeps.
  const auto valueOf = [](const FailureQuantity& q, const DesignResult& r) -> std::optional<float> {
    if (r.failure) return std::nullopt;
    if (float OutputParameters::*field = outputField(q.symbol)) return r.output.*field;
    if (const Quantity* figure = findQuantity(q.symbol); figure != nullptr && figure->figure != nullptr)
      return quantityValue(*figure, r);
    if (r.rows.size() < 3) return std::nullopt;
    if (q.site == site::sweep(21)) return r.rows.back().V;  // the interpolated row
    if (q.site == site::sweep(25)) return r.rows[1].V;      // the next row
    if (const TableColumn* c = findTableColumn(q.symbol)) return r.rows.front().*c->field;
    return std::nullopt;
  };
  int checked = 0;
  for (const FailureQuantity& q : kFailureQuantities) {
    SCOPED_TRACE(std::string(q.symbol) + " at step " + std::to_string(q.site.step));
    std::set<std::string_view> changing;
    bool valued = false;
    for (const InputParameters& base : {powered, glider}) {
      const DesignResult reference = evaluateDesign(base, true);
      ASSERT_FALSE(reference.failure);
      if (!valueOf(q, reference)) continue;
      valued = true;
      for (const Quantity& input : inputQuantities())
        for (const float factor : {0.7f, 1.05f, 1.3f}) {
          InputParameters changed = base;
          changed.*input.input *= factor;
          const DesignResult r = evaluateDesign(changed, true);
          if (!r.failure && valueOf(q, r) != valueOf(q, reference)) changing.insert(input.symbol);
        }
    }
    if (!valued) continue;
    std::set<std::string_view> listed;
    for (std::string_view s : q.inputs)
      if (!s.empty()) listed.insert(s);
    for (std::string_view s : changing) {
      EXPECT_TRUE(listed.contains(s)) << s << " changes it and is not listed";
    }
    const bool lastRow = q.site == site::sweep(21) || q.site == site::sweep(26) || q.site == site::sweep(27) ||
                         q.site == site::consistent(4);
    if (!lastRow) {
      EXPECT_EQ(changing, listed);
    }
    ++checked;
  }
  EXPECT_GT(checked, 30);
}

}  // namespace
}  // namespace korvane
