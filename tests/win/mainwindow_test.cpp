/*
 * Tests the main window through its public calls: the message handler table, the key buffer and
 * key states, focus and system messages, and opening from the main or another thread. Most tests
 * open a window, post a message with its parameters, pump so that it is handled, then read the
 * keys, flags or counters it leaves. The display state is global, so a test that sets a callback
 * or scan table sets it back to null before it ends.
 */
#include "display_fixture.h"

#include "host/host_test_hooks.h"

namespace {

// Packs a key message's lParam: repeat count in the low 16 bits, scan code from bit 16, extended
// flag in bit 24. Up, key_lparam(0x48, 1, true), gives 0x01480001.
uint32_t key_lparam(uint8_t scan, uint32_t repeat = 1, bool extended = false)
{
    return repeat | uint32_t{scan} << 16 | (extended ? 1u << 24 : 0u);
}

int handled_ok(WinDisplay*, uintptr_t, uint32_t, uint32_t, uint32_t, int32_t*) { return 1; }
int other_ok(WinDisplay*, uintptr_t, uint32_t, uint32_t, uint32_t, int32_t*) { return 1; }

class MainWindow : public DisplayTest {
protected:
    void open(int fullscreen = 0)
    {
        libdisplay.fullscreen = static_cast<uint8_t>(fullscreen);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_NE(openmainwindow(320, 200, fullscreen), 0u);
    }
    void post(uint32_t message, uint32_t wparam, uint32_t lparam)
    {
        // sendwinmessage takes lparam before wparam, the reverse of post's own order. It only
        // queues the message, so the pump must follow before a test looks at the effect.
        ASSERT_EQ(sendwinmessage(message, lparam, wparam, 0), 1);
        windowpump();
    }
    std::vector<uint32_t> drain()
    {
        // A zero from getkeybuffer means empty and ends the loop.
        std::vector<uint32_t> keys;
        while (uint32_t k = getkeybuffer()) keys.push_back(k);
        return keys;
    }
};

TEST_F(MainWindow, TheHandlerTableStaysSortedAndHoldsAtMost128)
{
    // The ids go in from highest to lowest, 5000 down to 4111, so insertion order is the reverse
    // of ascending order.
    for (uint32_t id = 0; id < 128; ++id) ASSERT_EQ(setmsghandler(5000 - id * 7, handled_ok), 1) << id;
    EXPECT_EQ(setmsghandler(9999, handled_ok), 0);
    // 4322 lies between the ids 4321 and 4328, so there is nothing to remove and the call returns
    // 0.
    EXPECT_EQ(setmsghandler(4322, nullptr), 0);
    EXPECT_EQ(setmsghandler(5000 - 7 * 50, nullptr), 1);
    EXPECT_EQ(msghandlercount(), 127);
    EXPECT_EQ(getmsghandler(5000 - 7 * 50), nullptr);
    for (uint32_t id = 0; id < 128; ++id)
        if (id != 50) {
            EXPECT_EQ(getmsghandler(5000 - id * 7), handled_ok) << id;
        }
    // Setting an id already in the table replaces its handler.
    EXPECT_EQ(setmsghandler(5000, other_ok), 1);
    EXPECT_EQ(getmsghandler(5000), other_ok);
}

TEST_F(MainWindow, RepeatedCharactersFillTheRingWhichKeepsTheNewest)
{
    open();
    EXPECT_EQ(getkeybuffer(), 0u);
    // One message with a repeat count of 100 stands for 100 characters, of which 31 stay.
    post(WM_CHAR, 'x', key_lparam(45, 100));
    std::vector<uint32_t> keys = drain();
    EXPECT_EQ(keys.size(), 31u);
    EXPECT_EQ(keys.front(), 45u << 16 | 'x');
    putkeybuffer('a', 30, 0);
    EXPECT_EQ(peekkeybuffer(), 30u << 16 | 'a');
    EXPECT_EQ(getkeybuffer(), 30u << 16 | 'a');
}

TEST_F(MainWindow, KeysAreCharactersCodesOrRawScanCodes)
{
    open();
    post(WM_KEYDOWN, 'A', key_lparam(30)); // A: a character after the key-down
    post(WM_KEYDOWN, 112, key_lparam(59)); // F1: a code, no character
    post(WM_KEYDOWN, 38, key_lparam(0x48, 1, true)); // Up
    // A key holds its scan code above bit 16 and a character or code below. F1's scan code 59 is
    // 0x3B, so its code is 0x3B00.
    EXPECT_EQ(drain(), (std::vector<uint32_t>{30u << 16 | 'a', 59u << 16 | 0x3B00, 0x48u << 16 | 0x4800}));

    initkeys(); // raw: scan codes, translated when read
    post(WM_KEYDOWN, 0, key_lparam(1));
    EXPECT_EQ(drain(), (std::vector<uint32_t>{1u << 16 | 27}));
    post(WM_KEYDOWN, 0, key_lparam(58)); // Caps Lock gives nothing and is skipped
    post(WM_KEYDOWN, 0, key_lparam(16));
    // The capital Q comes from the Caps Lock press just before, which yields no key but changes
    // the state.
    EXPECT_EQ(drain(), (std::vector<uint32_t>{16u << 16 | 'Q'}));
    EXPECT_TRUE(capslock());
}

// The key's virtual key, not its scan code, chooses a code: the keypad's
// point and 5 give one or not by Num Lock, and a key whose scan code is
// translated keeps the character its virtual key gives.
TEST_F(MainWindow, KeysAreSubstitutedByTheirVirtualKey)
{
    open();
    struct Case {
        const char* what;
        uint32_t vk;
        uint8_t scan;
        bool extended;
        // Mostly the scan code shifted left by 8, as 0x47 gives 0x4700; F11 and F12 have codes of
        // their own.
        uint32_t code; // 0: not substituted
    };
    const Case cases[] = {
        {"Home", 36, 0x47, true, 0x4700},
        {"keypad 7, Num Lock on", 103, 0x47, false, 0x4700},
        {"keypad 5, Num Lock on", 101, 0x4C, false, 0x4C00},
        {"keypad 5, Num Lock off", 12, 0x4C, false, 0},
        {"keypad point, Num Lock off", 46, 0x53, false, 0x5300},
        {"keypad point, Num Lock on", 110, 0x53, false, 0},
        {"F10", 121, 0x44, false, 0x4400},
        {"F11", 122, 0x57, false, 0x8700},
        {"F12", 123, 0x58, false, 0x8800},
        {"Escape", 27, 0x01, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        post(WM_KEYDOWN, c.vk, key_lparam(c.scan, 1, c.extended));
        const std::vector<uint32_t> keys = drain();
        if (c.code) {
            EXPECT_EQ(keys, (std::vector<uint32_t>{uint32_t{c.scan} << 16 | c.code}));
        } else {
            // A character may still arrive, so only the shifted scan code is ruled out: for
            // Escape, 0x0100.
            for (uint32_t k : keys) EXPECT_NE(k & 0xFFFF, uint32_t{c.scan} << 8) << std::hex << k;
        }
    }
    // A table that turns A's scan code into Up's: the code still follows
    // the virtual key, A.
    static uint8_t table[128];
    // The table maps each scan code to itself, so entry 30 is the only difference.
    for (int i = 0; i < 128; ++i) table[i] = static_cast<uint8_t>(i);
    table[30] = 0x48;
    setscantable(table);
    post(WM_KEYDOWN, 'A', key_lparam(30));
    const std::vector<uint32_t> keys = drain();
    setscantable(nullptr);
    for (uint32_t k : keys) EXPECT_NE(k & 0xFFFF, 0x4800u);
}

TEST_F(MainWindow, OneShiftUpReleasesBothAndFocusLossClearsEveryKey)
{
    open();
    int calls[2] = {0, 0};
    static int* seen;
    // The callback is a plain function and cannot capture, so it reaches the local counters
    // through a static pointer. It must be unset before they go out of scope.
    seen = calls;
    setapplicationfocusfunc([](int active) { ++seen[active ? 1 : 0]; });
    post(WM_ACTIVATE, 1, 0);
    EXPECT_EQ(calls[1], 1);
    post(WM_KEYDOWN, 0, key_lparam(42));
    post(WM_KEYDOWN, 0, key_lparam(54));
    post(WM_KEYDOWN, 0, key_lparam(30));
    // Only scan code 42, the left Shift, goes up, yet 54, the right one, must read as released
    // too.
    post(WM_KEYUP, 0, key_lparam(42));
    EXPECT_EQ(iskeydown(54), 0);
    EXPECT_EQ(iskeydown(30), 1);
    // No key-up was sent for 30; losing focus alone must clear it.
    post(WM_ACTIVATE, 0, 0);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(iskeydown(30), 0);
    post(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(libdisplay.active.load(), 0);

    AbortCatcher aborts;
    closemainwindow();
    EXPECT_TRUE(aborts.saw("closemainwindow - YOU MUST SHUT DOWN AUDIO FIRST.  CALL SNDrestore()\n"));
    setapplicationfocusfunc(nullptr);
}

TEST_F(MainWindow, SystemCommandsPowerAndClose)
{
    open(1);
    MsgHandler syscommand = getmsghandler(WM_SYSCOMMAND);
    // Starts at 99 so that the 0 expected below must have been written by the handler.
    int32_t result = 99;
    EXPECT_EQ(syscommand(&libdisplay, getmainwindow(), WM_SYSCOMMAND, SC_KEYMENU, 0, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(syscommand(&libdisplay, getmainwindow(), WM_SYSCOMMAND, SC_SCREENSAVE, 0, &result), 1);
    // A return of 0 means the handler leaves the command alone; 1 means it was handled and result
    // holds the answer.
    EXPECT_EQ(syscommand(&libdisplay, getmainwindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0, &result), 0);
    EXPECT_EQ(getmsghandler(WM_POWERBROADCAST)(&libdisplay, 0, WM_POWERBROADCAST, 0, 0, &result), 1);
    EXPECT_EQ(result, BROADCAST_QUERY_DENY);

    static int quits;
    quits = 0;
    setapplicationquitfunc([] { ++quits; });
    post(WM_CLOSE, 0, 0);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(ismainwindowopen()); // closing asks; it does not close
    setapplicationquitfunc(nullptr);
}

TEST_F(MainWindow, OpeningAgainReplacesTheWindowOrOnlyRecentresIt)
{
    open();
    uintptr_t first = getmainwindow();
    ASSERT_NE(openmainwindow(320, 200, 0), 0u);
    EXPECT_NE(getmainwindow(), first);
    uintptr_t second = getmainwindow();
    // With the full-screen argument set, the call returns 1 instead of a new handle and keeps the
    // window, changing its size.
    EXPECT_EQ(openmainwindow(400, 300, 1), 1u);
    EXPECT_EQ(getmainwindow(), second);
    int32_t w = 0, h = 0;
    getclientsize(&w, &h);
    EXPECT_EQ(w, 400);
    closemainwindow();
    EXPECT_FALSE(ismainwindowopen());
    EXPECT_EQ(sendwinmessage(WM_CHAR, 0, 'x', 0), 0);
    closemainwindow(); // no window: only the registration count goes down
}

TEST_F(MainWindow, ResizingTheWindowCountsAsADisplayChange)
{
    open();
    // Handles what opening left queued, so that the count taken next rises only for the resize.
    windowpump();
    uint32_t before = displaychangecount();
    setwindowrect(40, 30, 300, 180);
    windowpump();
    EXPECT_GT(displaychangecount(), before);
}

TEST_F(MainWindow, AnotherThreadsOpenIsMadeByTheMainThreadsPump)
{
    std::atomic<uintptr_t> handle{0};
    std::thread opener([&] { handle.store(openmainwindow(320, 200, 0)); });
    // The opener blocks until this thread pumps, so joining it before this loop would deadlock.
    while (!handle.load()) {
        windowpump();
        sleepthread(1);
    }
    opener.join();
    EXPECT_EQ(handle.load(), getmainwindow());
}

TEST_F(MainWindow, AnotherThreadsOpenThatFailsReturnsZero)
{
    host_test_refuse_libwindow(true);
    std::atomic<bool> returned{false};
    // Starts at 1 so that the final 0 can only come from the opener; a separate flag tells that it
    // returned.
    std::atomic<uintptr_t> handle{1};
    std::thread opener([&] {
        handle.store(openmainwindow(320, 200, 0));
        returned.store(true);
    });
    // Bounded to 2000 rounds of about a millisecond, so an opener that never returns fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && !returned.load(); ++i) {
        windowpump();
        sleepthread(1);
    }
    // The refusal must end before the fallback open below, or that would fail as well and the join
    // would hang.
    host_test_refuse_libwindow(false);
    const bool answered = returned.load();
    // A window made here lets an opener still waiting go.
    if (!answered) openmainwindow(320, 200, 0);
    opener.join();
    EXPECT_TRUE(answered) << "the opener waits for a window that will never come";
    EXPECT_EQ(handle.load(), 0u);
}

} // namespace
