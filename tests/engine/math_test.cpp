// The value types: rotations by Euler angles, TRS matrices, rectangles and boxes.
#include "engine/math.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using namespace engine;

namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    // Compares component by component, so each axis may be off by up to the tolerance; the
    // distance between the points is not what is limited.
    if (glm::all(glm::epsilonEqual(glm::vec3(actual), glm::vec3(expected), tolerance)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace

TEST(Math, EulerRotatesAboutZThenXThenY)
{
    struct Case {
        Vector3 degrees;
        Vector3 input;
        Vector3 expected;
    };
    // The single-axis rows fix the direction of each turn, and the row with three quarter turns
    // fixes their order. Turning (1, 0, 0) about y first, then x, then z would end at (-1, 0, 0)
    // instead.
    const std::vector<Case> cases = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first (x axis to y), then x (y to z), then y (z to x).
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.degrees) * glm::vec3(c.input), c.expected))
            << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z;
}

TEST(Math, EulerAnglesRoundTrip)
{
    // One rotation has several Euler triples: (100, 0, 0) equals (80, 180, 180). The rows keep x
    // within 90 degrees of level and the angles from 0 to below 360, so the same triple can be
    // expected back.
    const std::vector<Vector3> angles = {{10, 20, 30}, {0, 0, 0}, {350, 45, 270}, {80, 190, 5}, {300, 10, 120}};
    for (const Vector3& degrees : angles) {
        const Vector3 back = Quaternion::Euler(degrees).EulerAngles();
        EXPECT_TRUE(Near(back, degrees, 1e-2f));
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(degrees)), 1e-2f);
    }
}

TEST(Math, EulerAnglesAtTheVerticalStillDescribeTheRotation)
{
    // With x at 90 or 270 the y and z turns share one axis, so the triple cannot be recovered:
    // (90, 30, 40) is the same rotation as (90, 350, 0). Only the rotations are compared.
    for (const Vector3& degrees : std::vector<Vector3>{{90, 30, 40}, {270, 10, 0}}) {
        const Quaternion rotation = Quaternion::Euler(degrees);
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(rotation.EulerAngles()), rotation), 0.05f);
    }
}

TEST(Math, QuaternionBasics)
{
    const Quaternion identity = Quaternion::Identity();
    EXPECT_TRUE(Near(identity * glm::vec3(1, 2, 3), {1, 2, 3}));
    const Quaternion quarter = Quaternion::AngleAxis(90, {0, 1, 0});
    EXPECT_TRUE(Near(Quaternion::Inverse(quarter) * (quarter * glm::vec3(1, 2, 3)), {1, 2, 3}));
    EXPECT_NEAR(Quaternion::Angle(identity, quarter), 90.0f, 1e-3f);
    // A zero axis has no direction to normalise, and the result must be exactly the identity, not
    // a set of NaNs.
    EXPECT_EQ(Quaternion::AngleAxis(45, {0, 0, 0}), identity) << "no axis, no rotation";
    // With glm's usual w-first order the 1 would land in z, and the check on w would fail.
    const Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(q.w, 1.0f) << "components are given as x, y, z, w";
}

TEST(Math, TrsMatrixScalesThenRotatesThenTranslates)
{
    // Traced for (1, 0, 0): scaling gives (2, 0, 0), the quarter turn about z gives (0, 2, 0), and
    // the translation gives (10, 2, 0).
    const Matrix4x4 m = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 0, 90), {2, 2, 2});
    EXPECT_TRUE(Near(m.MultiplyPoint3x4({1, 0, 0}), {10, 2, 0}));
    EXPECT_TRUE(Near(m.MultiplyPoint({1, 0, 0}), {10, 2, 0}));
    // A direction is scaled and turned but not moved, so the 10 is missing here.
    EXPECT_TRUE(Near(m.MultiplyVector({1, 0, 0}), {0, 2, 0}));
    EXPECT_TRUE(Near(m.Inverse().MultiplyPoint3x4({10, 2, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(Matrix4x4::Identity().MultiplyPoint({4, 5, 6}), {4, 5, 6}));
}

TEST(Math, RectContainsAndOverlaps)
{
    const Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 point;
        bool inside;
    };
    // The minimum edges belong to the rectangle and the maximum edges do not: (0, 0) is inside, x
    // = 10 and y = 5 are outside.
    for (const Case& c : std::vector<Case>{{{0, 0}, true}, {{9.9f, 4.9f}, true}, {{10, 2}, false}, {{5, 5}, false},
                                           {{-0.1f, 1}, false}})
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5))) << "touching edges do not overlap";
    // Takes corners, while the constructor takes a position and a size: 4 - 1 = 3 wide, 6 - 2 = 4
    // high.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    EXPECT_EQ(r.Center(), Vector2(5, 2.5f));
}

TEST(Math, BoundsEncapsulateContainsIntersects)
{
    // The second argument is the full size, not the half extent, so a size of 2 spans -1 to 1.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    // Unlike Rect, a box includes its maximum faces.
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.1f, 0, 0}));
    // Only x grows, from -1..1 to -1..3, which moves the centre to 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    // This box spans 3 to 5 in x and merely touches at 3, which counts. The next one starts at 4.5
    // and is clear.
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({5, 0, 0}, {1, 1, 1})));
    // A box of zero size still counts as a point to be taken in.
    Bounds other({10, 10, 10}, {0, 0, 0});
    b.Encapsulate(other);
    EXPECT_TRUE(b.Contains({10, 10, 10}));
}

TEST(Math, VectorHelpers)
{
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Magnitude(), 5.0f);
    // There is no length to divide by, so the zero vector comes back as it is.
    EXPECT_EQ(Vector3().Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), Vector3(10, 0, 0)) << "t is clamped";
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5.0f);
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
}
