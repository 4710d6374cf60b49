#include "frobbits/drills/data.hpp"

#include "frobbits/drills/expanded.hpp"

namespace frobbits::drills {

const std::vector<CompileDrill>& compileDrills() {
  static const std::vector<CompileDrill> catalogue = [] {
    std::vector<CompileDrill> all = {
        drill("drill-hs-101", 1, "missing import",
              "src/Tally.hs:4:12: error: Variable not in scope: sort :: [Int] -> [Int]",
              {"module Tally where", "", "tally :: [Int] -> [Int]", "tally xs = sort xs"}, {"import Data.List", "sort"},
              {"hiding ("}),
        drill("drill-hs-102", 1, "identifier typo", "src/Size.hs:4:12: error: Variable not in scope: lenght :: [a] -> Int",
              {"module Size where", "", "size :: [a] -> Int", "size xs = lenght xs"}, {"length"}, {"lenght ="}),
        drill("drill-hs-201", 2, "show a number",
              "src/Report.hs:5:22: error: Couldn't match type 'Int' with '[Char]' arising from a use of 'putStrLn'",
              {"module Report where", "", "report :: Int -> IO ()", "report total =", "  putStrLn total"}, {"show"},
              {"read"}),
        drill("drill-hs-202", 2, "non-exhaustive maybe",
              "src/Pick.hs:(4,1)-(5,25): warning: Pattern match(es) are non-exhaustive: Patterns of type 'Maybe Int' not "
              "matched: Nothing",
              {"module Pick where", "", "pick :: Maybe Int -> Int", "pick (Just n) = n"}, {"Nothing"},
              {"undefined", "error \""}),
        drill("drill-hs-301", 3, "fold accumulator type",
              "src/Total.hs:4:22: error: Couldn't match expected type 'Int' with actual type '[Int]' In the second "
              "argument of 'foldr'",
              {"module Total where", "", "total :: [Int] -> Int", "total xs = foldr (+) [] xs"}, {"foldr", "0"},
              {"sum xs"}),
        drill("drill-hs-302", 3, "bind in do block",
              "src/Fetch.hs:6:12: error: Couldn't match type 'IO String' with '[Char]' In a stmt of a 'do' block",
              {"module Fetch where", "", "fetch :: IO String", "fetch = do", "  let text = getLine", "  pure text"},
              {"<-"}, {"unsafePerformIO"}),
    };
    const auto& expanded = expandedCompileDrills();
    all.insert(all.end(), expanded.begin(), expanded.end());
    return all;
  }();
  return catalogue;
}

}  // namespace frobbits::drills
