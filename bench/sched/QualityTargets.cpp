//===- QualityTargets.cpp - The quality suite's targets -------------------===//
//
// Each target of the scheduler work as one line of the report and figures
// of the JSON, from the verified results.
//
//===----------------------------------------------------------------------===//

#include "Measure.h"
#include "QualitySuite.h"
#include "SchedulerRuns.h"

#include "ssp/Scheduling/Explain.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringRef.h"

#include <algorithm>
#include <map>

using namespace mlir;
using namespace orvane::ssp;
using namespace orvane::ssp::schedbench;
using sched::ProblemKind;

/// "12.5 %" of a in b, "-" without b.
static std::string pct(unsigned a, unsigned b) {
  // The factor 100.0 makes the division a floating-point one: pct(1, 8) gives "12.5 %".
  return b ? fmt(100.0 * a / b, "%.1f") + " %" : std::string("-");
}

/// Per loop family (the generated ones, and the imported loops together):
/// each modulo scheduler's length against the proven shortest at the same
/// II, its lifetime sum against the proven least one at that II
/// (`ilp/registers`), and its mean MaxLive.
template <typename Best>
static void addRegisterTargets(QualityData &data,
                               const std::map<unsigned, Best> &best) {
  // `Best` needs two optional members, `ii` and `length`, with the length proven at that II.
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  // The least lifetime sum, where `ilp/registers` proved its whole
  // objective, and within ims's length where `ilp/registers@ims` did.
  std::map<unsigned, std::pair<unsigned, uint64_t>> leastLifetimes,
      leastWithinImsLength;
  // A sum counts as least only if both the run's objective and the sum itself are recorded as
  // optimal. The II is stored next to it, because a least sum says nothing about schedules at
  // another II.
  for (const QualityResult &r : data.results)
    if ((r.scheduler == "ilp/registers" ||
         r.scheduler == "ilp/registers@ims") &&
        r.verified && r.recorded.isProvenOptimal() && r.recorded.lifetimeSum &&
        r.recorded.lifetimeSum->optimal && r.ii && r.registers)
      (r.scheduler == "ilp/registers" ? leastLifetimes
                                      : leastWithinImsLength)[r.instance] = {
          *r.ii, r.registers->lifetimeSum};
  // Against a least sum at the same II: the ratio's sum and max, the loops
  // with a ratio, and those at a least sum of 0 that meet it.
  struct LifetimeRatios {
    // Sum and maximum of the ratios; the mean is formed only when it is printed.
    double sum = 0, max = 0;
    unsigned loops = 0, zeros = 0;

    // The caller has to make sure that r.registers is set. With a least sum of 20 at II 4, a run
    // at II 4 with a sum of 22 adds 1.1, while a run at II 5 is passed over.
    void add(const std::map<unsigned, std::pair<unsigned, uint64_t>> &least,
             const QualityResult &r) {
      auto l = least.find(r.instance);
      if (l == least.end() || !r.ii || l->second.first != *r.ii)
        return;
      // Nothing can be divided by a least sum of 0, so a run that also reaches 0 is counted in
      // `zeros`, and one above it enters neither count.
      if (l->second.second == 0) {
        zeros += r.registers->lifetimeSum == 0;
        return;
      }
      double ratio = double(r.registers->lifetimeSum) / l->second.second;
      ++loops;
      sum += ratio;
      max = std::max(max, ratio);
    }
    // Prints "-" for mean and maximum when no loop had a ratio, which also avoids a division by
    // zero.
    std::string describe() const {
      return "mean " + (loops ? fmt(sum / loops, "%.3f") : std::string("-")) +
             ", max " + (loops ? fmt(max, "%.3f") : std::string("-")) +
             " over " + std::to_string(loops) + " (and " +
             std::to_string(zeros) + " at a least sum of 0)";
    }
  };
  // Instances from any set but "generated" share the one family "imported", whatever their names.
  auto familyOf = [&](const QualityInstance &instance) {
    return instance.set == "generated" ? loopFamily(instance.name)
                                       : std::string("imported");
  };
  for (const char *family :
       {"hls", "membound", "filter", "small", "dense", "loops", "imported"}) {
    // Each pair of family and scheduler scans all results anew, so the counters below start from
    // zero for it. The names are full labels: "ilp" does not take in "ilp/registers".
    for (const char *scheduler : {"ims", "sat", "ilp", "ilp/registers"}) {
      unsigned lengths = 0, runs = 0;
      double lengthSum = 0, lengthMax = 0;
      LifetimeRatios lifetimes, withinImsLength;
      double maxLive = 0;
      for (const QualityResult &r : data.results) {
        const QualityInstance &instance = data.instances[r.instance];
        // The register figures are dereferenced further down without another test, so runs without
        // them have to be dropped here.
        if (r.scheduler != scheduler || !isCyclicKind(instance.kind) ||
            familyOf(instance) != family || !r.verified || !r.registers)
          continue;
        ++runs;
        maxLive += r.registers->maxLive;
        auto b = best.find(r.instance);
        // Lengths are compared only at the same II, since a larger II can allow a shorter
        // schedule. A length of 12 against a proven 10 gives 1.2; a proven length of 0 is left
        // out.
        if (b != best.end() && b->second.length && b->second.ii == r.ii &&
            *b->second.length > 0 && r.latency) {
          double ratio = double(*r.latency) / *b->second.length;
          ++lengths;
          lengthSum += ratio;
          lengthMax = std::max(lengthMax, ratio);
        }
        lifetimes.add(leastLifetimes, r);
        // StringRef makes this a comparison of text and not of pointers. Only ims is measured
        // here, because the bounded least sums were found within the length of its schedule.
        if (StringRef(scheduler) == "ims")
          withinImsLength.add(leastWithinImsLength, r);
      }
      // A pair without runs gets neither a line nor JSON keys, and the divisions by `runs` below
      // rely on this.
      if (!runs)
        continue;
      // The prefix of the JSON keys, for example "ims_hls" or "ilp/registers_hls".
      std::string name = std::string(scheduler) + "_" + family;
      line(std::string(scheduler) + " on the " + family +
           " loops: length / proven shortest at the same II: mean " +
           (lengths ? fmt(lengthSum / lengths, "%.3f") : std::string("-")) +
           ", max " + (lengths ? fmt(lengthMax, "%.3f") : std::string("-")) +
           " over " + std::to_string(lengths) +
           " (target mean <= 1.01, max <= 1.2); lifetime sum / proven least: " +
           lifetimes.describe() + "; target mean <= 1.1" +
           (withinImsLength.loops + withinImsLength.zeros
                ? "; / proven least within its length: " +
                      withinImsLength.describe()
                : std::string()) +
           "; mean MaxLive " + fmt(maxLive / runs, "%.2f") + " over " +
           std::to_string(runs));
      // -1 stands for "no value" in the JSON where the line of text shows "-". Real ratios are not
      // negative.
      data.targets[name + "_length_ratio_mean"] =
          lengths ? lengthSum / lengths : -1.0;
      data.targets[name + "_length_ratio_max"] = lengths ? lengthMax : -1.0;
      data.targets[name + "_lifetime_ratio_mean"] =
          lifetimes.loops ? lifetimes.sum / lifetimes.loops : -1.0;
      // Unlike the ratios above, this key is left out when there is no ratio. The text can still
      // mention the comparison then, if some loops met a least sum of 0.
      if (withinImsLength.loops)
        data.targets[name + "_lifetime_ratio_within_length_mean"] =
            withinImsLength.sum / withinImsLength.loops;
      data.targets[name + "_mean_max_live"] = maxLive / runs;
    }
  }
}

/// IMS: optimal II (MII, or the proven optimum where higher) on >= 97 %
/// of the cyclic instances, never above MII + 1.
static void addModuloHeuristicTargets(QualityData &data) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  unsigned runs = 0, atReference = 0, aboveMiiPlusOne = 0, failures = 0;
  double worstTime1000 = 0;
  for (const QualityResult &r : data.results) {
    const QualityInstance &instance = data.instances[r.instance];
    // Other cyclic kinds are left out; only ModuloProblem instances count.
    if (r.scheduler != "ims" || instance.kind != ProblemKind::ModuloProblem)
      continue;
    ++runs;
    // Taken before the verification test, so the time of a failed run counts as well.
    if (instance.numOperations >= 1000)
      worstTime1000 = std::max(worstTime1000, r.seconds);
    // A failure stays in `runs` and so lowers the share at the optimal II.
    if (!r.verified || !r.ii || !instance.bounds.mii) {
      ++failures;
      continue;
    }
    // MII is a lower bound that no schedule may reach, so a higher proven optimum replaces it: MII
    // 4 and optimum 5 give 5. Without a proof value_or(0) leaves the MII standing.
    unsigned reference = std::max(*instance.bounds.mii, r.optimum.value_or(0));
    if (*r.ii <= reference)
      ++atReference;
    // Measured from the MII and not from the reference. With MII 4 and a proven optimum of 6, a
    // run at II 6 counts as optimal and as above MII + 1.
    if (*r.ii > *instance.bounds.mii + 1)
      ++aboveMiiPlusOne;
  }
  line("IMS at the optimal II (MII or proven optimum): " +
       std::to_string(atReference) + "/" + std::to_string(runs) + " = " +
       pct(atReference, runs) +
       " (target >= 97 %); above MII+1: " + std::to_string(aboveMiiPlusOne) +
       " (target 0); not scheduled or "
       "not verified: " +
       std::to_string(failures));
  data.targets["ims_at_optimal_ii"] = atReference;
  data.targets["ims_runs"] = runs;
  data.targets["ims_above_mii_plus_1"] = aboveMiiPlusOne;
  // Without a timed loop of at least 1000 operations, both the line and the key are left out.
  if (worstTime1000 > 0) {
    line("IMS on the 1000-operation loops: at most " +
         fmt(worstTime1000, "%.3f") + " s (target < 1 s)");
    data.targets["ims_1000_max_seconds"] = worstTime1000;
  }
}

/// List scheduling within 10 % of the proven optimum on average, <= 50
/// operations; the exact resource-constrained scheduler proves them
/// within 10 s each.
static void addResourceConstrainedTargets(QualityData &data) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  unsigned n = 0, exactRuns = 0, exactProven = 0;
  double gap = 0;
  for (const QualityResult &r : data.results) {
    const QualityInstance &instance = data.instances[r.instance];
    // The size limit holds for the exact runs and the list runs alike.
    if (instance.kind != ProblemKind::SharedOperatorsProblem ||
        instance.numOperations > 50)
      continue;
    // All exact runs count in the total, failed ones too. A proof that took 12 s is not counted as
    // proven here.
    if (r.scheduler == "ilp") {
      ++exactRuns;
      if (r.verified && r.outcome.provenOptimal && r.seconds <= 10)
        ++exactProven;
    }
    // The optimum comes from setProvenOptima, so instances without a proof do not enter the mean.
    // A latency of 11 against 10 adds 0.1.
    if (r.scheduler == "list" && r.verified && r.latency && r.optimum &&
        *r.optimum > 0) {
      ++n;
      gap += double(*r.latency) / *r.optimum - 1;
    }
  }
  line("list scheduling, mean gap to the proven optimum (<= 50 ops): " +
       (n ? fmt(100 * gap / n, "%.1f") + " % over " + std::to_string(n) +
                " instances"
          : std::string("no proven optimum")) +
       " (target <= 10 %)");
  line("exact resource-constrained scheduling proven within 10 s (<= 50 "
       "ops): " +
       std::to_string(exactProven) + "/" + std::to_string(exactRuns) +
       " (target all)");
  // The JSON holds a fraction and the text a percentage: 0.05 is printed as "5.0 %". Without a
  // proven optimum the value is -1.
  data.targets["list_mean_gap"] = n ? gap / n : -1.0;
  data.targets["exact_shared_proven"] = exactProven;
  data.targets["exact_shared_runs"] = exactRuns;
}

/// Exact modulo scheduling: every loop <= 100 ops proven within 10 s;
/// >= 99 % of the loops (<= 3000 ops) within 15 minutes in total.
static void addExactModuloProofTargets(QualityData &data) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  unsigned small = 0, smallProven = 0, all = 0, allProven = 0, imsEqual = 0,
           imsCompared = 0;
  double total = 0;
  // Filled in a pass of its own, because the ims result of an instance can stand after its exact
  // result.
  std::map<unsigned, std::optional<unsigned>> imsII;
  for (const QualityResult &r : data.results)
    if (r.scheduler == "ims" && r.verified)
      imsII[r.instance] = r.ii;
  for (const QualityResult &r : data.results) {
    const QualityInstance &instance = data.instances[r.instance];
    if (r.scheduler != "ilp" || instance.kind != ProblemKind::ModuloProblem)
      continue;
    ++all;
    // Adds up the time of the single runs, so with several jobs the total can exceed the time that
    // passed on the clock.
    total += r.seconds;
    bool proven = r.verified && r.outcome.provenOptimal;
    allProven += proven;
    if (instance.numOperations <= 100) {
      ++small;
      // Being proven and within 10 s are both needed; a slower proof still counts in allProven.
      smallProven += proven && r.seconds <= 10;
    }
    // Testing with count() first keeps the lookup below from inserting an empty II, so only loops
    // with a verified ims run are compared.
    if (proven && imsII.count(r.instance)) {
      ++imsCompared;
      imsEqual += imsII[r.instance] == r.ii;
    }
  }
  line("exact modulo scheduling proven within 10 s (loops <= 100 ops): " +
       std::to_string(smallProven) + "/" + std::to_string(small) +
       " (target all)");
  line("exact modulo scheduling proven, all loops: " +
       std::to_string(allProven) + "/" + std::to_string(all) + " = " +
       pct(allProven, all) + " in " + fmt(total, "%.1f") +
       " s total (target >= 99 % within 900 s)");
  line("IMS II equal to the proven optimum: " + std::to_string(imsEqual) + "/" +
       std::to_string(imsCompared));
  data.targets["exact_modulo_small_proven"] = smallProven;
  data.targets["exact_modulo_small_runs"] = small;
  data.targets["exact_modulo_proven"] = allProven;
  data.targets["exact_modulo_runs"] = all;
  data.targets["exact_modulo_seconds"] = total;
}

/// The latency chain of every verified schedule covers [0, latency], each
/// link checked against the schedule; generated and imported apart.
static void addLatencyChainTargets(QualityData &data) {
  std::string text = "latency chain covering [0, latency], every link checked "
                     "against the schedule:";
  // Generated instances come first, then those from the other sets; both groups go into a single
  // line of text.
  for (bool imported : {false, true}) {
    unsigned runs = 0, sound = 0;
    std::string firstMiss;
    for (const QualityResult &r : data.results) {
      const QualityInstance &instance = data.instances[r.instance];
      // The verified test matters for the count: an unverified run has an empty chainError because
      // its chain was not checked, and would pass as sound.
      if (!r.verified || (instance.set != "generated") != imported)
        continue;
      ++runs;
      // Only the first miss is named in the text; the others show in the difference between the
      // two counts.
      if (r.chainError.empty())
        ++sound;
      else if (firstMiss.empty())
        firstMiss =
            instance.name + " (" + r.scheduler + ": " + r.chainError + ")";
    }
    std::string key = imported ? "imported" : "generated";
    text += (imported ? "; " : " ") + key + " " + std::to_string(sound) + "/" +
            std::to_string(runs) +
            (firstMiss.empty() ? "" : " (first miss: " + firstMiss + ")");
    // The raw counts are stored per group, under keys ending in "generated" or "imported".
    data.targets["latency_chain_sound_" + key] = sound;
    data.targets["latency_chain_runs_" + key] = runs;
  }
  data.targetLines.push_back(text + " (target all)");
}

/// The latency outcome in the IR: present and in agreement with the run's
/// status for every exact run, absent for every heuristic one.
static void addLatencyOutcomeTargets(QualityData &data) {
  unsigned exact = 0, agree = 0, heuristic = 0, absent = 0;
  std::string firstDisagreement;
  for (const QualityResult &r : data.results) {
    // The framed run's proofs are of the framed loop, whose length is not
    // the schedule's.
    if (!r.scheduled || !r.verified || r.scheduler == "ilp/registers@ims")
      continue;
    const QualityInstance &instance = data.instances[r.instance];
    // A heuristic run proves nothing about the latency, so what is counted for it is that the
    // record holds neither a latency outcome nor an optimality flag.
    if (!isExactRun(r)) {
      ++heuristic;
      absent += !r.recorded.latency && !r.recorded.optimal;
      continue;
    }
    ++exact;
    // Compares what was read back from the IR with the run's own status, so an error in writing,
    // reading or recording shows up as a miss.
    if (latencyOutcomeAgrees(instance, r))
      ++agree;
    else if (firstDisagreement.empty())
      firstDisagreement =
          instance.name + " (" + r.scheduler + ": " + r.outcome.status + ")";
  }
  data.targetLines.push_back(
      "latency outcome read from the IR, present and agreeing with the "
      "run's status: " +
      std::to_string(agree) + "/" + std::to_string(exact) +
      " exact runs (target all)" +
      (firstDisagreement.empty() ? "" : "; first miss: " + firstDisagreement) +
      "; absent after " + std::to_string(absent) + "/" +
      std::to_string(heuristic) + " heuristic runs");
  // The heuristic counts are stored too, although the text sets a target for the exact runs only.
  data.targets["latency_outcome_agrees"] = agree;
  data.targets["latency_outcome_exact_runs"] = exact;
  data.targets["latency_outcome_absent_heuristic"] = absent;
  data.targets["latency_outcome_heuristic_runs"] = heuristic;
}

/// SAT against CBC on the modulo loops: proofs, time, agreement.
namespace {
/// The best II and length an exact scheduler proved on an instance.
struct Best {
  // An II can be known without a length, when only the II was proven. A length is stored only
  // together with the II it was proven at.
  std::optional<unsigned> ii, length;
};
} // namespace

/// Per generated loop family and exact scheduler: what it proved, against
/// the best proven II and length, and its time.
static void addExactFamilyTargets(QualityData &data,
                                  std::map<unsigned, Best> &best) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  // Imported loops have no entry here, as the filter below admits only the set "generated".
  for (const char *family :
       {"hls", "membound", "filter", "small", "dense", "loops"}) {
    for (const char *scheduler : {"sat", "ilp"}) {
      unsigned runs = 0, provenII = 0, provenBoth = 0, atBestII = 0,
               atBestLength = 0, withBest = 0, largest = 0;
      double total = 0, worst = 0;
      for (const QualityResult &r : data.results) {
        const QualityInstance &instance = data.instances[r.instance];
        if (r.scheduler != scheduler ||
            instance.kind != ProblemKind::ModuloProblem ||
            instance.set != "generated" || loopFamily(instance.name) != family)
          continue;
        ++runs;
        // The template argument is needed because numOperations is a size_t and `largest` an
        // unsigned.
        largest = std::max<unsigned>(largest, instance.numOperations);
        total += r.seconds;
        worst = std::max(worst, r.seconds);
        // The II counts as proven only in a verified run; provenBoth asks for a proven length as
        // well.
        provenII += r.verified && r.outcome.provenOptimal;
        provenBoth += provesLength(r);
        // operator[] adds an empty entry for a loop without a proof, which is why the map is not
        // const. Such an entry has no length, and later readers skip it.
        const Best &b = best[r.instance];
        // Only loops with a full proof and a verified run here form the denominator, so "at the
        // best" is not a share of all runs.
        if (b.ii && b.length && r.verified) {
          ++withBest;
          atBestII += r.ii == b.ii;
          // The length counts only at the best II. With a best of II 4 and length 12, a run at II
          // 4 and length 13 is at the best II alone, and a run at II 5 and length 10 is at
          // neither.
          atBestLength += r.ii == b.ii && r.latency == b.length;
        }
      }
      if (!runs)
        continue;
      std::string name = std::string(scheduler) + "_" + family;
      // Wrapping "sat" in a std::string compares the text; two char pointers would compare
      // addresses.
      line(std::string(scheduler == std::string("sat") ? "SAT" : "CBC") +
           " on the " + family + " loops (up to " + std::to_string(largest) +
           " ops): II proven " + std::to_string(provenII) + "/" +
           std::to_string(runs) + ", II and length proven " +
           std::to_string(provenBoth) + "/" + std::to_string(runs) +
           "; at the best proven II " + std::to_string(atBestII) + "/" +
           std::to_string(withBest) + ", and length " +
           std::to_string(atBestLength) + "/" + std::to_string(withBest) +
           "; " + fmt(total, "%.1f") + " s total, " + fmt(worst, "%.1f") +
           " s max");
      // The keys use the scheduler's label, as in "ilp_hls_runs", while the text calls it CBC.
      data.targets[name + "_runs"] = runs;
      data.targets[name + "_proven_ii"] = provenII;
      data.targets[name + "_proven"] = provenBoth;
      data.targets[name + "_seconds"] = total;
      data.targets[name + "_max_seconds"] = worst;
    }
  }
}

// Gathers the proofs of the exact schedulers first, then compares SAT with CBC loop by loop. The
// family and register targets are called from here because they need the finished map of best
// proofs.
static void addExactModuloTargets(const Options &o, QualityData &data) {
  auto line = [&](const std::string &text) {
    data.targetLines.push_back(text);
  };
  std::map<unsigned, Best> best;
  // The pointers lead into data.results, which must not grow or be reordered while this map is in
  // use.
  std::map<unsigned, std::map<std::string, const QualityResult *>> byInstance;
  unsigned disagreements = 0;
  double worstOverrun = 0;
  std::string worstOverrunAt;
  for (const QualityResult &r : data.results) {
    const QualityInstance &instance = data.instances[r.instance];
    if (!isExact(r.scheduler) || instance.kind != ProblemKind::ModuloProblem)
      continue;
    byInstance[r.instance][r.scheduler] = &r;
    // Without a positive limit there is nothing to divide by, and the worst ratio stays 0. A run
    // of 11 s under a limit of 10 s gives 1.1.
    if (o.timeLimit > 0 && r.seconds / o.timeLimit > worstOverrun) {
      worstOverrun = r.seconds / o.timeLimit;
      worstOverrunAt = instance.name + " (" + r.scheduler + ")";
    }
    // A full proof replaces whatever is stored, so that II and length come from the same run. A
    // proof of the II alone only fills an empty entry and cannot displace a full one.
    if (provesLength(r)) {
      best[r.instance].ii = r.ii;
      best[r.instance].length = r.latency;
    } else if (r.verified && r.outcome.provenOptimal && !best[r.instance].ii) {
      best[r.instance].ii = r.ii;
    }
  }
  for (auto &[instance, runs] : byInstance) {
    auto sat = runs.find("sat"), ilp = runs.find("ilp");
    // A loop that only one of the two ran cannot show a disagreement.
    if (sat == runs.end() || ilp == runs.end())
      continue;
    const QualityResult &a = *sat->second, &b = *ilp->second;
    // Two different IIs contradict each other only if both are proven; an unproven one may simply
    // be larger.
    bool bothII = a.verified && b.verified && a.outcome.provenOptimal &&
                  b.outcome.provenOptimal;
    // Lengths are compared only where both runs proved theirs. If the proven IIs differ as well,
    // the loop still counts as one disagreement.
    if ((bothII && a.ii != b.ii) ||
        (provesLength(a) && provesLength(b) && a.latency != b.latency)) {
      ++disagreements;
      // Added to the report at once and once per loop, so these lines stand ahead of the family
      // lines. A missing value is printed as 0.
      line("FAILURE: SAT and CBC prove different optima on " +
           data.instances[instance].name + ": II " +
           std::to_string(a.ii.value_or(0)) + " vs " +
           std::to_string(b.ii.value_or(0)) + ", length " +
           std::to_string(a.latency.value_or(0)) + " vs " +
           std::to_string(b.latency.value_or(0)));
    }
  }

  // Has to follow the loop over all results, since a later result can still improve the best proof
  // of an earlier one.
  addExactFamilyTargets(data, best);

  // Where CBC needs more than 10 s: SAT's time there, at least 10x less.
  double satTotal = 0, ilpTotal = 0, satSlow = 0, ilpSlow = 0;
  // The number of loops on which CBC took more than 10 s; exactly 10 s does not count.
  unsigned slow = 0;
  for (auto &[instance, runs] : byInstance) {
    auto sat = runs.find("sat"), ilp = runs.find("ilp");
    if (sat == runs.end() || ilp == runs.end())
      continue;
    // Both sums cover the same loops, the ones both schedulers ran, so they can be compared. The
    // time of runs that failed or proved nothing is included.
    satTotal += sat->second->seconds;
    ilpTotal += ilp->second->seconds;
    if (ilp->second->seconds > 10) {
      ++slow;
      satSlow += sat->second->seconds;
      ilpSlow += ilp->second->seconds;
    }
  }
  // Leaves out the comparison when no loop was run by both. The slow figures are both 0 if CBC
  // stayed within 10 s throughout.
  if (ilpTotal > 0) {
    line("SAT vs CBC on the loops both ran: " + fmt(satTotal, "%.1f") +
         " s vs " + fmt(ilpTotal, "%.1f") + " s (target: less); on the " +
         std::to_string(slow) +
         " loops where CBC needs > 10 s: " + fmt(satSlow, "%.1f") + " s vs " +
         fmt(ilpSlow, "%.1f") + " s (target: >= 10x less)");
    // The order within the pairs is SAT first, then CBC.
    data.targets["sat_vs_ilp_seconds"] = llvm::json::Array{satTotal, ilpTotal};
    data.targets["sat_vs_ilp_slow_seconds"] =
        llvm::json::Array{satSlow, ilpSlow};
  }
  // Uses the lengths in `best`, to which the family targets can have added empty entries but no
  // proofs.
  addRegisterTargets(data, best);
  // The ratio is shown as a percentage of the limit, so 1.1 is printed as "110.0 %" and just meets
  // the target. Without a time limit it reads "0.0 %" and names no loop.
  line("exact schedulers' worst time over the time limit: " +
       fmt(100 * worstOverrun, "%.1f") + " % of it" +
       (worstOverrunAt.empty() ? "" : " at " + worstOverrunAt) +
       " (target <= 110 %)");
  line("SAT and CBC optima that disagree: " + std::to_string(disagreements) +
       " (target 0)");
  // The JSON keeps the plain ratio, 1.1 and not 110.
  data.targets["exact_worst_time_ratio"] = worstOverrun;
  data.targets["exact_disagreements"] = disagreements;
}

// The order of the calls is the order of the lines in the report. The functions read `optimum`,
// `recorded` and `chainError`, so the results have to be complete, with the optima set and the
// outcomes read back, before this is called.
void schedbench::addQualityTargets(const Options &o, QualityData &data) {
  addModuloHeuristicTargets(data);
  addResourceConstrainedTargets(data);
  addExactModuloProofTargets(data);
  addLatencyOutcomeTargets(data);
  addLatencyChainTargets(data);
  addExactModuloTargets(o, data);
}
