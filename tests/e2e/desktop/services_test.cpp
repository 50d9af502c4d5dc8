// The adapters that need no window: the main queue, link arguments, HTTP and the portal's
// appearance setting.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gio/main_context_queue.h"
#include "platform/gio/open_links.h"
#include "platform/gio/portal_appearance.h"
#include "platform/gio/soup_http_session.h"
#include "tests/e2e/desktop/fake_portal.h"
#include "tests/e2e/desktop/gtk_test_support.h"
#include "tests/e2e/desktop/local_server.h"

namespace quendrix::platform::gio {
namespace {

using desktop_test::LocalServer;
using desktop_test::spinFor;
using desktop_test::waitUntil;

// Each poster's jobs write to a list of their own, so the check can tell the order within one
// thread without asking for any order between threads.
TEST(MainContextQueue, RunsJobsFromEveryThreadInTheOrderEachPostedThem) {
  MainContextQueue queue;
  constexpr int threads = 4;
  constexpr int jobs = 500;
  std::vector<std::vector<int>> seen(threads);
  std::vector<std::thread> posters;
  for (int thread = 0; thread < threads; ++thread) {
    // The thread number is copied because the loop changes it. The rest is captured by reference,
    // which holds since the threads are joined before any of it goes away.
    posters.emplace_back([&, thread] {
      for (int job = 0; job < jobs; ++job) {
        queue.post([&seen, thread, job] { seen[thread].push_back(job); });
      }
    });
  }
  // All 2000 jobs, 4 times 500, are posted before the wait below begins to run the main context.
  for (auto& poster : posters) {
    poster.join();
  }
  // Stops the test unless each list has its 500 entries, so the indexing below stays in range.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& list : seen) {
      if (list.size() != jobs) {
        return false;
      }
    }
    return true;
  }));
  for (const auto& list : seen) {
    for (int job = 0; job < jobs; ++job) {
      ASSERT_EQ(list[job], job);
    }
  }
}

// Both outer jobs are queued before the main context runs. The inner one is posted while "first"
// is running, when "second" is already waiting, and so comes third.
TEST(MainContextQueue, AJobPostedByAJobRunsAfterTheJobsAlreadyWaiting) {
  MainContextQueue queue;
  std::vector<std::string> order;
  queue.post([&] {
    order.push_back("first");
    queue.post([&] { order.push_back("posted by first"); });
  });
  queue.post([&] { order.push_back("second"); });
  ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(MainContextQueue, NeverRunsAJobInsidePost) {
  MainContextQueue queue;
  bool ran = false;
  queue.post([&] { ran = true; });
  // Checked before the main context has had a chance to run, so a true value here could only come
  // from the job being called inside post.
  EXPECT_FALSE(ran);
  EXPECT_TRUE(waitUntil([&] { return ran; }));
}

TEST(MainContextQueue, DropsWhatIsStillWaitingWhenItGoesAway) {
  // The job owns a share of the flag, so the flag stays valid for as long as the job exists.
  auto ran = std::make_shared<bool>(false);
  {
    MainContextQueue queue;
    queue.post([ran] { *ran = true; });
  }
  // The main context has to run for a while, or a job that survived its queue would never get the
  // chance to show itself.
  spinFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(*ran);
}

TEST(OpenLinks, EveryLinkArrivesAsItsExactText) {
  // These texts are ones a URI parser may tidy up or refuse: capitals in the scheme, an escape
  // that could be decoded, a broken escape, option-like words, nothing at all, a space, a "..",
  // and raw UTF-8 bytes.
  const std::vector<std::string> links{
      "quendrix://open?view=alerts",
      "QUENDRIX://Open?view=%61lerts#frag",
      "quendrix:open",
      "quendrix://auth?state=a+b&token=%zz",
      "--gapplication-service",
      "--help",
      "",
      "relative/path with space",
      "quendrix://open/../x?view=caf\xc3\xa9",
  };
  const std::vector<std::string>& expected = links;

  // Through GFiles and back, as a running instance receives them over D-Bus.
  const auto files = filesForLinks(links);
  std::vector<GFile*> pointers;
  for (const auto& file : files) {
    // Only the URI string is carried over and a new GFile is made from it, so anything kept solely
    // in the original object is lost, as it would be between processes.
    glib::GUniquePtr<gchar> uri(g_file_get_uri(file.get()));
    pointers.push_back(g_file_new_for_uri(uri.get()));
  }
  // The function is given a plain array and a count, the form in which GApplication's open signal
  // delivers files. The references stay with the test, which releases them afterwards.
  EXPECT_EQ(linksFromFiles(pointers.data(), static_cast<int>(pointers.size())), expected);
  for (GFile* file : pointers) {
    g_object_unref(file);
  }
}

TEST(SoupHttpSession, SendsTheRequestAsBuiltAndCompletesOnce) {
  LocalServer server;
  server.route("/api/account/link", LocalServer::page("{}"));
  SoupHttpSession session;
  HttpRequest request;
  request.url = server.url("/api/account/link");
  request.method = "POST";
  // The last two are not fit to send: one has a space in its name, the other a line break in its
  // value that would start a header of its own.
  request.headers = {{"x-quendrix-token", "abc123"},
                     {"content-type", "application/json"},
                     {"bad header", "dropped"},
                     {"x-split", "a\r\nx-injected: 1"}};
  request.body = R"({"state":"s","token":"t"})";
  int completions = 0;
  session.send(request, [&] { ++completions; });
  // Completion must come through the main context and not inside send, so nothing can have been
  // counted yet.
  EXPECT_EQ(completions, 0);
  ASSERT_TRUE(waitUntil([&] { return completions == 1; }));
  // The wait ends at the first completion. This extra time gives a second one the chance to be
  // noticed.
  spinFor(std::chrono::milliseconds(100));
  EXPECT_EQ(completions, 1);

  ASSERT_EQ(server.requests().size(), 1u);
  const auto& received = server.requests().front();
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.path, "/api/account/link");
  EXPECT_EQ(received.headers.at("x-quendrix-token"), "abc123");
  EXPECT_EQ(received.headers.at("content-type"), "application/json");
  // The header with the line break is left out whole. Cutting it at the break would still have
  // sent "x-split".
  EXPECT_EQ(received.headers.count("x-split"), 0u);
  EXPECT_EQ(received.headers.count("x-injected"), 0u);
  EXPECT_EQ(received.body, R"({"state":"s","token":"t"})");
}

TEST(SoupHttpSession, FailuresAndTimeoutsCompleteExactlyOnceLikeSuccess) {
  LocalServer server;
  server.route("/error", {500, "failed", "", false});
  // Four mebibytes, so that the answer does not arrive as one small piece.
  server.route("/big", LocalServer::page(std::string(4 * 1024 * 1024, 'x')));
  server.route("/hang", LocalServer::hang());
  // This server exists only to be given a port. It is gone when the lambda returns, which leaves a
  // port where a connection is refused.
  const int closedPort = [] {
    LocalServer gone;
    return gone.port();
  }();

  SoupHttpSession session;
  std::map<std::string, int> completions;
  // The name is copied into the completion because the parameter refers to a temporary that is
  // gone when send returns, while the count is written later.
  const auto send = [&](const std::string& name, const std::string& url,
                        std::chrono::seconds timeout = requestTimeout) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    session.send(request, [&completions, name] { ++completions[name]; });
  };
  send("error", server.url("/error"));
  send("big", server.url("/big"));
  send("refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/x");
  send("not a url", "not a url");
  // The route never answers, so only the request's own limit can end it. One second fits well
  // within the eight allowed below.
  send("timeout", server.url("/hang"), std::chrono::seconds(1));
  EXPECT_TRUE(completions.empty());  // never inside send

  // The map gains an entry at the first completion of a name, so a size of five means that each
  // request has ended at least once. The counts after the pause show that none ended twice.
  ASSERT_TRUE(waitUntil([&] { return completions.size() == 5; }, std::chrono::seconds(8)));
  spinFor(std::chrono::milliseconds(200));
  for (const auto& [name, count] : completions) {
    EXPECT_EQ(count, 1) << name;
  }
}

TEST(PortalAppearance, ReadsTheColourSchemeWhateverItsWrapping) {
  const auto value = [](GVariant* value) {
    // A new GVariant is floating. Sinking it gives the test a real reference to hold during the
    // call and to release afterwards.
    GVariant* owned = g_variant_ref_sink(value);
    auto result = appearanceFromValue(owned);
    g_variant_unref(owned);
    return result;
  };
  EXPECT_EQ(value(g_variant_new_uint32(1)), Appearance::dark);
  EXPECT_EQ(value(g_variant_new_uint32(2)), Appearance::light);
  EXPECT_EQ(value(g_variant_new_uint32(0)), std::nullopt);  // no preference
  EXPECT_EQ(value(g_variant_new_uint32(9)), std::nullopt);
  // The same number inside one more variant must read the same, since a reply may come wrapped or
  // bare.
  EXPECT_EQ(value(g_variant_new_variant(g_variant_new_uint32(1))), Appearance::dark);
  EXPECT_EQ(value(g_variant_new_variant(g_variant_new_uint32(2))), Appearance::light);
  // A fitting word of the wrong type is no answer, and neither is the signed 1 on the next line:
  // only an unsigned 32-bit value counts.
  EXPECT_EQ(value(g_variant_new_string("dark")), std::nullopt);
  EXPECT_EQ(value(g_variant_new_int32(1)), std::nullopt);
  EXPECT_EQ(appearanceFromValue(nullptr), std::nullopt);
}

// On a private bus of its own, which nothing activates services on. The setting is read when the
// object is made; asking waits at most for that reading.
TEST(PortalAppearance, ReadsThePortalOnceWithoutEverWaitingLongAndFollowsItsChanges) {
  // The blocks below share this bus one after the other. Each portal and each reader ends with its
  // block, so the next case starts without the previous answer.
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  const std::string address = g_test_dbus_get_bus_address(bus);
  using desktop_test::FakePortal;
  // Gives the answer together with how long the question took, measured on a clock that does not
  // jump.
  const auto timed = [](PortalAppearance& appearance) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = appearance.bestMatch();
    return std::make_pair(answer, std::chrono::steady_clock::now() - start);
  };

  {
    PortalAppearance appearance;
    EXPECT_EQ(timed(appearance).first, std::nullopt);  // no portal at all
  }
  {
    FakePortal portal(address, FakePortal::Mode::reply,
                      g_variant_new_variant(g_variant_new_uint32(1)));
    // Without the name on the bus the reader would find no portal, and the case would test the
    // wrong thing.
    ASSERT_TRUE(portal.owned());
    PortalAppearance appearance;
    EXPECT_EQ(timed(appearance).first, Appearance::dark);
    // The desktop changes its mind: later questions hear of it without asking again.
    portal.changeColorScheme(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The loop only sleeps and does not run the main context, so the change has to be heard
    // without the test's help. After two seconds the check below reports the failure.
    while (appearance.bestMatch() != Appearance::light &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(appearance.bestMatch(), Appearance::light);
  }
  {
    FakePortal portal(address, FakePortal::Mode::reply, g_variant_new_uint32(0));
    PortalAppearance appearance;
    EXPECT_EQ(timed(appearance).first, std::nullopt);
  }
  {
    FakePortal portal(address, FakePortal::Mode::error);
    PortalAppearance appearance;
    EXPECT_EQ(timed(appearance).first, std::nullopt);
  }
  {
    FakePortal portal(address, FakePortal::Mode::silent);
    PortalAppearance appearance;
    // The portal takes the call and never answers, so the wait has to end by the reader's own
    // limit, which must lie under a second and a half.
    const auto [answer, elapsed] = timed(appearance);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));
    // Once the first reading is given up, a question never waits again.
    EXPECT_LT(timed(appearance).second, std::chrono::milliseconds(100));
  }
  {
    // Made long before the question, as at launch: the answer is already there.
    FakePortal portal(address, FakePortal::Mode::reply, g_variant_new_uint32(1));
    PortalAppearance appearance;
    // The reading runs while this thread sleeps. A reader that started only when asked would still
    // pass the first check, but the elapsed time also has to stay under 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto [answer, elapsed] = timed(appearance);
    EXPECT_EQ(answer, Appearance::dark);
    EXPECT_LT(elapsed, std::chrono::milliseconds(100));
  }
  // The bus is stopped only after the blocks have ended, when no portal or reader of theirs is
  // left on it.
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace
}  // namespace quendrix::platform::gio
