// Registry lookups and the snapping of sheet positions to cells.
#include <gtest/gtest.h>

#include "model/registry.h"

namespace vemmo {
namespace {

struct Thing : DocObject {
  Thing() : DocObject("box") {}
};

TEST(CellAt, SnapsToTheCellOrRefusesMarginsAndGaps) {
  struct Case {
    double x, y;
    std::optional<Cell> cell;
  };
  const Case cases[] = {
      {50, 100, std::nullopt},                 // the left margin line itself
      {50.5, 100, Cell{50, 50, 130, 200}},     // just inside column 0
      {130, 100, Cell{50, 50, 130, 200}},      // right edge belongs to the cell
      {131, 100, std::nullopt},                // gap
      {190, 100, Cell{190, 50, 270, 200}},     // left edge of column 1
      {20, 100, std::nullopt},                 // left of the margin
      {100, 20, std::nullopt},                 // above the margin
      {100, 200, Cell{50, 50, 130, 200}},      // bottom edge belongs to the cell
      {100, 201, std::nullopt},                // row gap
      {1900, 100, Cell{1870, 50, 1950, 200}},  // last column
      {1950, 100, std::nullopt},               // xmax - xmargin
      {100, 1940, Cell{50, 1890, 130, 2040}},  // last row reaches beyond the sheet
      {100, 1950, std::nullopt},               // ymax - ymargin
  };
  for (const auto& c : cases) EXPECT_EQ(cell_at(c.x, c.y, 2000, 2000), c.cell) << c.x << "," << c.y;
}

TEST(Registry, LookupsAndCounter) {
  Registry r;
  EXPECT_EQ(r.getabsid(), 1);
  EXPECT_EQ(r.getabsid(), 2);
  EXPECT_EQ(r.absidnow(), 3);
  auto a = std::make_shared<Thing>();
  a->absid = 1;
  r.append(a, 17, 1);
  auto b = std::make_shared<Thing>();
  b->absid = 2;
  r.append(b, 0, 2);

  EXPECT_EQ(r.get_vemmolist("cid", 17)->obj, a);
  EXPECT_EQ(r.get_vemmolist("aid", 2)->obj, b);
  EXPECT_EQ(r.get_vemmolist("cid", 99), nullptr);
  EXPECT_EQ(r.vemmo_idx(2), 1u);
  EXPECT_EQ(r.vemmo_canvasid(1), 17);
  EXPECT_EQ(&r.vemmo_insta(2), b.get());
  // Entries are addressable in place.
  r.get_vemmolist("aid", 1)->cid = 23;
  EXPECT_TRUE(r.has_cid(23));

  EXPECT_THROW(r.vemmo_idx(7), RegistryError);
  // A reference that names an object of another kind (a memo's boxid naming a line) is as
  // inconsistent as a missing one, and takes the same fatal path.
  struct Other : DocObject {
    Other() : DocObject("line") {}
  };
  EXPECT_NO_THROW(r.insta<Thing>(1));
  EXPECT_THROW(r.insta<Other>(1), RegistryError);
  EXPECT_TRUE(r.remove(1));
  EXPECT_FALSE(r.remove(1));
  EXPECT_THROW(r.vemmo_insta(1), RegistryError);
}

}  // namespace
}  // namespace vemmo
