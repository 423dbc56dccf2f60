/*
 * Checks assetValue, which sums price × quantity over a list of assets using prices keyed by type
 * ID. A blueprint copy adds nothing while an original or unmarked item counts, and a missing,
 * zero, negative or NaN price adds nothing.
 */
#include "records/AssetValuation.h"

#include <limits>

#include <gtest/gtest.h>

using namespace records;

namespace {

records::EVEAsset asset(qint64 typeID, qint64 quantity, std::optional<bool> copy = std::nullopt)
{
    records::EVEAsset a;
    a.typeID = typeID;
    a.quantity = quantity;
    a.isBlueprintCopy = copy;
    return a;
}

} // namespace

TEST(AssetValuation, OneRuleForEveryOwner)
{
    // Several cases also add two units of type 1, 5.5 × 2 = 11, so a price that subtracted or
    // carried NaN into the sum would show.
    const QHash<qint64, double> prices = {
        {1, 5.5}, {2, 12'000'000.0}, {3, 0.0}, {4, -100.0}, {5, std::numeric_limits<double>::quiet_NaN()}};
    const struct {
        const char *why;
        std::vector<records::EVEAsset> assets;
        double value;
    } cases[] = {
        {"nothing owned", {}, 0},
        {"a stack counts price times quantity", {asset(1, 1000)}, 5500},
        {"an original blueprint counts", {asset(2, 1, false)}, 12'000'000},
        {"a blueprint copy is worth nothing", {asset(2, 1, true)}, 0},
        {"a type without a price adds nothing", {asset(99, 10), asset(1, 2)}, 11},
        {"a zero or negative price never subtracts", {asset(3, 5), asset(4, 5), asset(1, 2)}, 11},
        {"a price that is not a number adds nothing", {asset(5, 1), asset(1, 2)}, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_DOUBLE_EQ(assetValue(c.assets, prices), c.value);
    }
}
