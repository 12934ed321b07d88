//===- LoopNest.cpp - The source loops of imported instances --------------===//

#include "ssp/Scheduling/LoopNest.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"

using namespace orvane::ssp::sched;

// Expresses trip and cycle counts as a number where one is known and else as text such as "4 * n +
// 3", and arranges pipelined loops into nests per function. buildLoopNests merges the loops into
// trees by function and loop name, sorts them, and then has computeNestCycles fill in the cycles
// from the inside out. A loop with an instance gets its cycles from computeLoopCycles, another one
// from its trip count times the sum of its inner loops. A count with neither number nor text is
// unknown; add and multiply pass that on, and a number too large for 64 bits becomes unknown too.
std::string LoopCount::describe() const {
  if (value)
    return std::to_string(*value);
  return expression.empty() ? std::string("unknown") : expression;
}

namespace {

/// An operand of a product: in parentheses unless it is a number or a name.
std::string asFactor(const LoopCount &count) {
  if (count.value)
    return std::to_string(*count.value);
  // A blank or a sign is enough to need parentheses: "n - 1" times 4 must read "4 * (n - 1)",
  // since "4 * n - 1" is another value.
  bool isName = llvm::all_of(
      count.expression, [](char c) { return llvm::isAlnum(c) || c == '_'; });
  return isName ? count.expression : "(" + count.expression + ")";
}

/// "n - 2" as ("n", -2): the constant term of a sum; none without one.
std::optional<std::pair<llvm::StringRef, int64_t>>
splitConstant(llvm::StringRef expression) {
  size_t plus = expression.rfind(" + "), minus = expression.rfind(" - ");
  // npos is the largest size_t, so std::max may only compare two real positions. The later sign
  // wins: "n + m - 2" splits into "n + m" and -2.
  size_t at = plus == llvm::StringRef::npos    ? minus
              : minus == llvm::StringRef::npos ? plus
                                               : std::max(plus, minus);
  uint64_t constant;
  // getAsInteger returns true on failure, so "n - m" has no constant term. The bound of 2^31 lets
  // computeLoopCycles multiply the constant by a 32-bit II without overflowing int64_t.
  if (at == llvm::StringRef::npos ||
      expression.drop_front(at + 3).getAsInteger(10, constant) ||
      constant >= (uint64_t(1) << 31))
    return std::nullopt;
  return std::make_pair(expression.take_front(at), expression[at + 1] == '+'
                                                       ? int64_t(constant)
                                                       : -int64_t(constant));
}

/// `expression` plus `constant`, folded into its constant term.
std::string addConstant(llvm::StringRef expression, int64_t constant) {
  // Adding 3 to "n - 1" gives "n + 2", and adding 1 gives plain "n", because a constant of 0 is
  // not written.
  if (std::optional<std::pair<llvm::StringRef, int64_t>> split =
          splitConstant(expression)) {
    expression = split->first;
    constant += split->second;
  }
  std::string text = expression.str();
  if (constant > 0)
    text += " + " + std::to_string(constant);
  else if (constant < 0)
    text += " - " + std::to_string(-constant);
  return text;
}

LoopCount multiply(const LoopCount &a, const LoopCount &b) {
  LoopCount product;
  // This comes before the test for 0, so an unknown count times 0 stays unknown.
  if (!a.isKnown() || !b.isKnown())
    return product;
  if (a.value && b.value) {
    uint64_t value;
    if (!__builtin_mul_overflow(*a.value, *b.value, &value))
      product.value = value;
    return product;
  }
  if ((a.value && *a.value == 0) || (b.value && *b.value == 0)) {
    product.value = 0;
    return product;
  }
  if (a.value && *a.value == 1)
    return b;
  if (b.value && *b.value == 1)
    return a;
  // The number first: "4 * n", not "n * 4".
  const LoopCount &first = b.value ? b : a;
  const LoopCount &second = b.value ? a : b;
  product.expression = asFactor(first) + " * " + asFactor(second);
  return product;
}

LoopCount add(const LoopCount &a, const LoopCount &b) {
  LoopCount sum;
  if (!a.isKnown() || !b.isKnown())
    return sum;
  if (a.value && b.value) {
    uint64_t value;
    if (!__builtin_add_overflow(*a.value, *b.value, &value))
      sum.value = value;
    return sum;
  }
  if (a.value && *a.value == 0)
    return b;
  if (b.value && *b.value == 0)
    return a;
  if (a.value || b.value) {
    const LoopCount &term = a.value ? b : a;
    uint64_t constant = a.value ? *a.value : *b.value;
    // A larger constant is not folded but joined as text below, which keeps the sum in addConstant
    // within int64_t.
    if (constant < (uint64_t(1) << 31)) {
      sum.expression = addConstant(term.expression, int64_t(constant));
      return sum;
    }
  }
  sum.expression = a.describe() + " + " + b.describe();
  return sum;
}

void computeNestCycles(LoopNest &nest) {
  // A loop with an instance is not descended into. Without an II or a latency its cycles are left
  // as they were.
  if (!nest.instance.empty()) {
    if (nest.ii && nest.latency)
      nest.cycles = computeLoopCycles(nest.trip, *nest.ii, *nest.latency);
    return;
  }
  LoopCount body;
  // The sum has to start from a known 0, as add returns unknown when either side is unknown. Inner
  // loops of 10 and 20 cycles under a trip count of 5 give 150.
  body.value = 0;
  for (LoopNest &inner : nest.inner) {
    computeNestCycles(inner);
    body = add(body, inner.cycles);
  }
  nest.cycles = multiply(nest.trip, body);
}

void sortNest(std::vector<LoopNest> &loops) {
  // The name decides between loops on the same line; loops without a line, which have 0 there,
  // come first.
  llvm::stable_sort(loops, [](const LoopNest &a, const LoopNest &b) {
    return std::tie(a.line, a.name) < std::tie(b.line, b.name);
  });
  for (LoopNest &loop : loops)
    sortNest(loop.inner);
}

} // namespace

std::string orvane::ssp::sched::describeSourceLoop(const SourceLoop &loop) {
  std::string text = loop.name + " (" + loop.function;
  if (loop.line)
    text += ", line " + std::to_string(loop.line);
  text += ", depth " + std::to_string(loop.depth);
  if (!loop.parent.empty())
    text += ", in " + loop.parent;
  return text + ")";
}

LoopCount orvane::ssp::sched::computeLoopCycles(const LoopCount &trip,
                                                unsigned ii, unsigned latency) {
  LoopCount cycles;
  if (trip.value) {
    uint64_t value = 0;
    // Cycles are (trip - 1) * II + latency: 10 trips with II 4 and latency 11 take 47. The test
    // for 0 must come first, because 0 - 1 would wrap around.
    if (*trip.value == 0 ||
        (!__builtin_mul_overflow(*trip.value - 1, uint64_t(ii), &value) &&
         !__builtin_add_overflow(value, uint64_t(latency), &value)))
      cycles.value = *trip.value == 0 ? 0 : value;
    return cycles;
  }
  if (trip.expression.empty())
    return cycles;
  // II * trip + (latency - II), with the trip's own constant folded in:
  // "4 * n + 3" for n - 1 trips, II 4 and latency 11.
  LoopCount base = trip;
  // Signed, because the latency can be smaller than the II.
  int64_t offset = int64_t(latency) - int64_t(ii);
  if (std::optional<std::pair<llvm::StringRef, int64_t>> split =
          splitConstant(trip.expression)) {
    base.expression = split->first.str();
    // A constant in the trip count is worth II cycles per unit: for "n + 2" trips, II 3 and
    // latency 5 the offset is 2 + 6, giving "3 * n + 8".
    offset += split->second * int64_t(ii);
  }
  cycles.expression = addConstant(
      ii == 1 ? base.expression : std::to_string(ii) + " * " + asFactor(base),
      offset);
  return cycles;
}

std::vector<FunctionLoopNests>
orvane::ssp::sched::buildLoopNests(llvm::ArrayRef<PipelinedLoop> loops) {
  std::vector<FunctionLoopNests> functions;
  for (const PipelinedLoop &pipelined : loops) {
    const SourceLoop &loop = pipelined.loop;
    auto function = llvm::find_if(functions, [&](const FunctionLoopNests &f) {
      return f.function == loop.function;
    });
    if (function == functions.end()) {
      functions.push_back({loop.function, {}});
      function = std::prev(functions.end());
    }
    // Down from the outermost loop, adding the ones not seen yet.
    std::vector<LoopNest> *level = &function->loops;
    auto enter = [&](const std::string &name, unsigned line,
                     const LoopCount &trip) -> LoopNest & {
      // Names are compared within one level only, so loops of the same name under different
      // parents stay apart. The line and trip count come from the first loop that mentions the
      // name.
      auto it = llvm::find_if(
          *level, [&](const LoopNest &nest) { return nest.name == name; });
      if (it == level->end()) {
        LoopNest nest;
        nest.name = name;
        nest.line = line;
        nest.trip = trip;
        level->push_back(std::move(nest));
        // push_back may have moved the nests, so the iterator is taken again.
        it = std::prev(level->end());
      }
      return *it;
    };
    // The outer loops are listed from the inside out, hence the reverse walk. After it, level is
    // the list that the loop itself belongs to.
    for (const SourceLoop::Outer &outer : llvm::reverse(loop.outer))
      level = &enter(outer.name, outer.line, outer.trip).inner;
    LoopNest &nest = enter(loop.name, loop.line, loop.trip);
    // The first instance of a loop is kept; a later one for the same loop changes nothing. A nest
    // first entered as an outer loop can still get its instance here.
    if (nest.instance.empty()) {
      nest.instance = pipelined.instance;
      nest.ii = pipelined.ii;
      nest.latency = pipelined.latency;
    }
  }
  for (FunctionLoopNests &function : functions) {
    // Sorting comes first so that a sum written as text lists the inner loops in source order.
    sortNest(function.loops);
    for (LoopNest &nest : function.loops)
      computeNestCycles(nest);
  }
  return functions;
}
