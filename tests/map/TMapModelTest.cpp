/*
 * Checks the map model's geometry: zoom limits, scroll offsets kept inside the picture, centring,
 * hit testing of marker squares, clamping and dragging of markers, and panning. Further tests
 * cover the item list's change relay and the adaptor that mirrors a device registry as map items.
 * Marker is a bare named item placed through its setters. Fixture makes a model with an empty item
 * list, a 400 x 300 view and a given picture, at zoom 100 and offsets 0. Expected values are
 * worked from the picture size, the view size plus one and the zoom as a percentage.
 */
#include "map/TDeviceManagerAdaptor.h"
#include "map/TMapModel.h"
#include "registry/TDeviceConfig.h"
#include <gtest/gtest.h>

namespace {
struct Marker : TNamedMapItem {
    // Position goes through the setters, so the edge rule applies; the lock is set after X and Y,
    // so it does not block them.
    static std::unique_ptr<TMapItem> At(int x, int y, bool locked = false)
    {
        auto m = std::make_unique<Marker>();
        m->SetX(x);
        m->SetY(y);
        m->SetLocked(locked);
        return m;
    }
};

// A model over a picture and a view, zoom 100, offsets 0.
struct Fixture {
    explicit Fixture(QSize picture, QSize view = {400, 300})
    {
        model.SetItems(std::make_unique<TMapItemIterator>());
        model.SetViewSize(view);
        model.SetPictureSize(picture);
    }
    TMapItem* Add(int x, int y, bool locked = false)
    {
        TMapItemIterator* items = model.Items();
        // Add returns the index in the list; Item turns it into a pointer to the marker the list
        // now holds.
        return items->Item(items->Add(Marker::At(x, y, locked)));
    }
    TMapModel model;
};
} // namespace

TEST(MapGrayTest, LevelsOfThePrimaries)
{
    EXPECT_EQ(MapGray(255, 255, 255), 251);
    EXPECT_EQ(MapGray(255, 0, 0), 78);
    EXPECT_EQ(MapGray(0, 255, 0), 142); // 127 + 15
    EXPECT_EQ(MapGray(0, 0, 255), 31);
    EXPECT_EQ(MapGray(0, 0, 0), 0);
}

TEST(MapModelTest, ZoomStaysWithinItsLimitsAndNeedsAPicture)
{
    // Without a picture, every zoom request is refused and the default 100 stays.
    Fixture empty({0, 0});
    empty.model.SetZoom(150);
    EXPECT_EQ(empty.model.Zoom(), 100) << "no picture, no zoom";

    Fixture f({1000, 800});
    // Steps of 10 from 100 reach 200 after ten steps and 300 after ten more; the eleventh would
    // give 310, above the limit.
    for (int i = 0; i < 10; ++i)
        f.model.SetZoom(f.model.Zoom() + 10);
    EXPECT_EQ(f.model.Zoom(), 200);
    for (int i = 0; i < 11; ++i)
        f.model.SetZoom(f.model.Zoom() + 10);
    EXPECT_EQ(f.model.Zoom(), 300) << "a step past the maximum is ignored";
    f.model.SetZoom(310);
    EXPECT_EQ(f.model.Zoom(), 300);
    // 10 is below the lowest zoom of 20, so it is refused and the previous value stays.
    f.model.SetZoom(10);
    EXPECT_EQ(f.model.Zoom(), 300);
    f.model.SetZoom(20);
    EXPECT_EQ(f.model.Zoom(), 20);
    f.model.SetZoom(10);
    EXPECT_EQ(f.model.Zoom(), 20);
}

TEST(MapModelTest, OffsetsStopAtThePictureEdges)
{
    // The view covers (400 + 1) * 100 / zoom picture pixels, truncated, and the largest offset is
    // 1000 minus that. At zoom 50 the view covers 802, so a request of 500 is cut to 198; at zoom
    // 20 the view is wider than the picture and the offset stays 0.
    struct Case {
        int zoom, request, expected;
    } cases[] = {
        {100, 900, 599},  // 1000 - (400 + 1)
        {100, 300, 300},
        {100, -5, 0},     // negative: ignored
        {200, 900, 800},  // the view spans 200 picture pixels
        {300, 5000, 867}, // 1000 - trunc(401 / 3)
        {50, 500, 198},   // 1000 - 802
        {20, 100, 0},     // the view is wider than the picture
    };
    for (const Case& c : cases) {
        Fixture f({1000, 800});
        f.model.SetZoom(c.zoom);
        f.model.SetOffsetX(c.request);
        EXPECT_EQ(f.model.OffsetX(), c.expected) << "zoom " << c.zoom << " request " << c.request;
        const QRect src = f.model.SourceRect();
        // When the view is wider than the picture, the source rect can be wider too, so the bound
        // takes the larger of the last picture column and the rect's own width.
        EXPECT_LE(src.right(), std::max(999, src.width() - 1)) << "the view never runs past the right edge";
    }
}

TEST(MapModelTest, ZoomViewAndPictureChangesKeepThePictureInView)
{
    Fixture f({1000, 800});
    // At zoom 300 the X offset tops out at 867; each later change of zoom, view or picture clamps
    // the offsets again.
    f.model.SetZoom(300);
    f.model.SetOffsetX(5000);
    f.model.SetOffsetY(5000);
    ASSERT_EQ(f.model.OffsetX(), 867);
    // Back at zoom 100 the limits are 1000 - 401 = 599 and 800 - 301 = 499.
    f.model.SetZoom(100);
    EXPECT_EQ(f.model.OffsetX(), 599);
    EXPECT_EQ(f.model.OffsetY(), 499);
    // A 900 x 700 view leaves 1000 - 901 = 99 and 800 - 701 = 99.
    f.model.SetViewSize({900, 700});
    EXPECT_EQ(f.model.OffsetX(), 99);
    EXPECT_EQ(f.model.OffsetY(), 99);
    // A 500 x 400 picture is smaller than the view, so both offsets go to 0.
    f.model.SetPictureSize({500, 400});
    EXPECT_EQ(f.model.OffsetX(), 0);
    EXPECT_EQ(f.model.OffsetY(), 0);
}

TEST(MapModelTest, CenterOnNearTheEdges)
{
    // Centring subtracts half the view, in picture pixels, from the item's position and then
    // clamps: at zoom 100, 500 - 200 = 300 and 400 - 150 = 250; at zoom 200 half the view is 100 x
    // 75, giving 400 and 325.
    struct Case {
        int zoom, x, y, offX, offY;
    } cases[] = {
        {100, 500, 400, 300, 250},
        {100, 30, 40, 0, 0},     // near the top-left: not below zero
        {100, 990, 790, 599, 499}, // near the bottom-right: pulled back
        {200, 500, 400, 400, 325}, // half the view is 100 x 75 picture pixels
    };
    for (const Case& c : cases) {
        Fixture f({1000, 800});
        f.model.SetZoom(c.zoom);
        TMapItem* item = f.Add(c.x, c.y);
        f.model.CenterOn(item);
        EXPECT_EQ(f.model.OffsetX(), c.offX) << c.x;
        EXPECT_EQ(f.model.OffsetY(), c.offY) << c.y;
    }
}

TEST(MapModelTest, ItemAtFindsTheFirstOfOverlappingMarkers)
{
    Fixture f({1000, 800});
    TMapItem* a = f.Add(100, 100);
    TMapItem* b = f.Add(105, 105);
    struct Case {
        int zoom, offX, x, y;
        TMapItem* expected;
    } cases[] = {
        {100, 0, 100, 100, a},  // both cover it: the first one is on top
        {100, 0, 90, 90, a},    // left and top edges belong to the square
        {100, 0, 109, 109, a},
        {100, 0, 110, 110, b},  // right and bottom do not
        {100, 0, 89, 100, nullptr},
        {100, 0, 114, 114, b},
        {200, 0, 200, 200, a},  // centres scale with the zoom, squares do not
        {200, 0, 189, 200, nullptr},
        {200, 50, 100, 200, a}, // shifted by the offset at the zoom
    };
    for (const Case& c : cases) {
        f.model.SetZoom(c.zoom);
        f.model.SetOffsetX(c.offX);
        EXPECT_EQ(f.model.ItemAt(c.x, c.y), c.expected) << c.zoom << " " << c.x << "," << c.y;
        // Reset so that each case starts at offset 0, whatever the case before set.
        f.model.SetOffsetX(0);
    }
}

TEST(MapModelTest, ClampItemsKeepsMarkersOnThePicture)
{
    Fixture f({1000, 800});
    // New markers are clamped too: a position closer than 20 to an edge moves to 20.
    TMapItem* loose = f.Add(0, 0);
    EXPECT_EQ(loose->X(), 20) << "a new marker at the origin is pushed in";
    EXPECT_EQ(loose->Y(), 20);
    TMapItem* left = f.Add(300, 300);
    left->SetX(25);
    TMapItem* far = f.Add(900, 700);
    TMapItem* locked = f.Add(900, 700, true);

    // Shrinking the picture moves unlocked markers inside a 20-pixel margin of the new edges:
    // 900,700 becomes 480,380.
    f.model.SetPictureSize({500, 400}); // a smaller picture
    EXPECT_EQ(QPoint(far->X(), far->Y()), QPoint(480, 380));
    EXPECT_EQ(QPoint(left->X(), left->Y()), QPoint(25, 300));
    EXPECT_EQ(QPoint(locked->X(), locked->Y()), QPoint(900, 700)) << "a locked marker keeps its place";

    // A zero-size picture turns clamping off.
    f.model.SetPictureSize({0, 0});
    TMapItem* noPicture = f.Add(3000, 3000);
    EXPECT_EQ(noPicture->X(), 3000) << "without a picture nothing is clamped";
}

TEST(MapModelTest, SetXRefusesTheEdgeAndLockedMarkers)
{
    Marker m;
    int changes = 0;
    m.OnChange = [&](TMapItem*) { ++changes; };
    // 5 is refused as too near the edge, so X stays 0 and no change is raised; the repeated 20
    // raises one change only.
    m.SetX(5);
    EXPECT_EQ(m.X(), 0);
    m.SetX(20);
    m.SetX(20);
    EXPECT_EQ(changes, 1) << "only accepted changes are raised";
    // Locking is itself a change, raised once; the SetY after it is refused.
    m.SetLocked(true);
    m.SetY(300);
    EXPECT_EQ(m.Y(), 0);
    EXPECT_EQ(changes, 2);
}

TEST(MapModelTest, DragNeverLeavesThePicture)
{
    Fixture f({1000, 800});
    TMapItem* item = f.Add(100, 100);
    f.model.SetOffsetX(200);
    // Drag targets are view pixels: at offset 200 and zoom 100, x 50 becomes 250 in the picture,
    // and y 60 stays 60.
    f.model.DragTo(item, 50, 60);
    EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(250, 60));
    // Out-of-range targets clamp to the 20-pixel margin: 20 and 800 - 20 = 780.
    f.model.DragTo(item, -500, 5000);
    EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(20, 780));
    f.model.SetZoom(200);
    // At zoom 200 a view pixel is half a picture pixel: 200 + 100 / 2 = 250 and 0 + 100 / 2 = 50.
    f.model.DragTo(item, 100, 100);
    EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(250, 50));
    item->SetLocked(true);
    f.model.DragTo(item, 300, 300);
    EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(250, 50));
}

TEST(MapModelTest, PanningStopsAtTheEdges)
{
    Fixture f({1000, 800});
    // Pan takes the old and new pointer positions and moves the offsets by their difference: 300 -
    // 100 = 200 and 300 - 250 = 50.
    f.model.Pan(300, 300, 100, 250); // pointer moved left and up: the view goes right and down
    EXPECT_EQ(QPoint(f.model.OffsetX(), f.model.OffsetY()), QPoint(200, 50));
    f.model.Pan(0, 0, 5000, 5000);
    EXPECT_EQ(QPoint(f.model.OffsetX(), f.model.OffsetY()), QPoint(0, 0));
    f.model.SetZoom(200);
    // At zoom 200 a 100-pixel pointer move shifts the view by 50 picture pixels.
    f.model.Pan(100, 100, 0, 0);
    EXPECT_EQ(QPoint(f.model.OffsetX(), f.model.OffsetY()), QPoint(50, 50));
}

TEST(MapItemIteratorTest, AddRelaysAndClearForgets)
{
    TMapItemIterator list;
    int changes = 0;
    list.OnChange = [&](TMapItemIterator*) { ++changes; };
    auto owned = Marker::At(40, 40);
    TMapItem* first = owned.get();
    EXPECT_EQ(list.Add(std::move(owned)), 0);
    // Adding a listed item again returns its index 0, keeps one entry and raises no change.
    EXPECT_EQ(list.Add(std::unique_ptr<TMapItem>(first)), 0) << "already listed: same place";
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(changes, 1);
    first->SetX(50);
    EXPECT_EQ(changes, 2) << "a marker's change is the list's";
    EXPECT_EQ(list.Item(1), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
    const uint64_t gen = list.Generation();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear changes Generation, so a holder of item pointers can tell the items are gone.
    EXPECT_NE(list.Generation(), gen);
    EXPECT_EQ(changes, 3);
}

TEST(MapModelTest, SelectionIsForgottenWhenTheMarkersAreRebuilt)
{
    Fixture f({1000, 800});
    TMapItem* a = f.Add(100, 100);
    TMapItem* b = f.Add(200, 200);
    f.model.Select(a);
    EXPECT_TRUE(a->Selected());
    f.model.Select(b);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    f.model.Items()->Clear();
    f.Add(100, 100);
    EXPECT_EQ(f.model.Selected(), nullptr);
    f.model.Select(nullptr); // must not touch the freed marker
}

TEST(DeviceManagerAdaptorTest, MirrorsTheRegistryAndKeepsItsOtherListener)
{
    TDevManager registry;
    int previous = 0;
    // previous counts every registry change: adding One, adding Two, the removal and adding Three
    // make 4 in all, with and without the adaptor attached.
    registry.OnChange = [&](TDevManager*) { ++previous; };
    auto add = [&](const char* alias, int x, int y) {
        auto dev = std::make_unique<TDev>();
        auto cfg = std::make_unique<TDeviceConfig>();
        cfg->SetAlias(QString::fromLatin1(alias));
        cfg->SetMapX(x);
        cfg->SetMapY(y);
        dev->SetConfig(std::move(cfg));
        return registry.Add(std::move(dev));
    };
    TDev* one = add("One", 100, 120);
    {
        int listChanges = 0;
        // The factory builds a map item from a device's config; the adaptor uses it to build its
        // items.
        TDeviceManagerAdaptor adaptor(&registry, [](TDev* dev) {
            auto item = std::make_unique<TNamedMapItem>();
            item->SetX(dev->Config()->MapX());
            item->SetY(dev->Config()->MapY());
            item->SetName(dev->Config()->Alias());
            return item;
        });
        adaptor.OnChange = [&](TMapItemIterator*) { ++listChanges; };
        ASSERT_EQ(adaptor.Count(), 1);
        TDev* two = add("Two", 300, 320);
        EXPECT_EQ(listChanges, 1) << "one rebuild, one change";
        EXPECT_EQ(previous, 2) << "the registry's listener still hears";
        ASSERT_EQ(adaptor.Count(), 2);
        auto* item = dynamic_cast<TNamedMapItem*>(adaptor.Item(1));
        EXPECT_EQ(item->Name(), QStringLiteral("Two"));
        EXPECT_EQ(QPoint(item->X(), item->Y()), QPoint(300, 320));
        EXPECT_EQ(adaptor.ItemOf(two), item);
        EXPECT_EQ(adaptor.DeviceOf(adaptor.Item(0)), one);
        // Removing a device rebuilds the list, so item 0 now stands for Two.
        registry.Remove(one);
        EXPECT_EQ(adaptor.Count(), 1);
        EXPECT_EQ(adaptor.DeviceOf(adaptor.Item(0)), two);
    }
    add("Three", 50, 50); // the adaptor is gone: only the old listener runs
    EXPECT_EQ(previous, 4);
}
