/*
 * Checks threads, events, locks and the per-thread error value against real threads. Thread bodies
 * leave what they saw in atomics, and the tests read them after removethread or join, which return
 * once the thread has ended. Records, events and locks used by a thread belong to the test, so
 * they have to outlive that wait. Where a test needs a thread to have reached a certain point, it
 * polls a flag first.
 */
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/win/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Registers the thread running the test as the main one, which the isthread checks and the refusal
// in removethread depend on.
class Threads : public ::testing::Test {
protected:
    void SetUp() override { registermainthread(); }
};

// The flags start opposite to what the new thread should report, so a thread that did not run
// fails the checks. The record is set before the thread starts, as the thread reads it without a
// lock.
struct Seen {
    ThreadRecord* record;
    std::atomic<bool> mine{false}, main{true}, calling{false}, after_exit{false};
    std::atomic<uintptr_t> parameter{0};
};
Seen g_seen;

void look_around(uintptr_t parameter)
{
    g_seen.parameter.store(parameter);
    g_seen.mine.store(isthread(g_seen.record));
    g_seen.main.store(isthread(LIB_MAINTHREAD));
    g_seen.calling.store(isthread(LIB_THISTHREAD));
}

TEST_F(Threads, NewThreadRunsWithItsParameterAndKnowsItself)
{
    ThreadRecord record{};
    g_seen.record = &record;
    ASSERT_NE(createparamthread2(look_around, 42, 65536, 2, 0, &record), nullptr);
    EXPECT_EQ(record.stacksize, 65536u);
    EXPECT_EQ(getthreadpriority(&record), 2);
    removethread(&record);
    EXPECT_EQ(record.handle, nullptr);
    EXPECT_EQ(g_seen.parameter.load(), 42u);
    EXPECT_TRUE(g_seen.mine.load());
    EXPECT_FALSE(g_seen.main.load());
    EXPECT_TRUE(g_seen.calling.load());
    // Asked from here, the same questions have the opposite answers: this is the main thread and
    // not the record's.
    EXPECT_TRUE(isthread(LIB_MAINTHREAD));
    EXPECT_FALSE(isthread(&record));
}

// exitthread does not return, so the store after it must not happen.
void leave_early()
{
    exitthread();
    g_seen.after_exit.store(true);
}

TEST_F(Threads, ExitThreadEndsOnlyThatThread)
{
    ThreadRecord record{};
    ASSERT_NE(createparamthread(leave_early, 0, 0, 0, &record), nullptr);
    removethread(&record);
    EXPECT_FALSE(g_seen.after_exit.load());
}

// A thread is removed once it has left by itself, never ended where it
// stands: one removed while it waits inside a lock has given the lock back
// and freed what it took by the time removethread returns.
struct LockHolder {
    LibLock lock;
    LibEvent* wake;
    std::atomic<bool> inside{false}, left{false};
};

void hold_the_lock_until_woken(uintptr_t parameter)
{
    auto* h = reinterpret_cast<LockHolder*>(parameter);
    entercritical(h->lock);
    std::vector<uint8_t> taken(1 << 16); // lost, were the thread killed here
    h->inside.store(true);
    waitevent(h->wake);
    h->left.store(taken.size() == (1 << 16));
    leavecritical(h->lock);
}

TEST_F(Threads, ARemovedThreadHasLeftItsLockFree)
{
    LockHolder h;
    h.lock = createcritical();
    h.wake = createevent();
    ThreadRecord record{};
    ASSERT_NE(createparamthread2(hold_the_lock_until_woken, reinterpret_cast<uintptr_t>(&h), 0, 1, 0, &record),
              nullptr);
    while (!h.inside.load()) sleepthread(1);
    // An automatic event stays set until a wait takes it, so the signal is not lost if the thread
    // has set its flag but not yet begun to wait.
    setevent(h.wake); // as every caller tells its thread to stop first
    removethread(&record);
    EXPECT_TRUE(h.left.load()) << "removethread returned before the thread had left";
    // A try fails at once if the lock is still held, where entercritical would hang the test.
    ASSERT_EQ(trycritical(h.lock, 0), 1) << "the removed thread's lock is still held";
    leavecritical(h.lock);
    closeevent(h.wake);
    deletecritical(h.lock);
}

TEST_F(Threads, MainThreadCannotBeRemovedAndLevelsStayInRange)
{
    AbortCatcher aborts;
    removethread(LIB_MAINTHREAD);
    EXPECT_TRUE(aborts.saw("removethread - CANNOT REMOVE THE MAIN THREAD.\n"));
    ThreadRecord record{};
    struct Case {
        int32_t asked, kept;
    };
    // Levels from -3 to 3 are kept; one outside becomes 0 and is not clamped. Asking for 4 right
    // after 3 shows that the old level is replaced too.
    for (Case c : {Case{-3, -3}, Case{3, 3}, Case{4, 0}, Case{-9, 0}}) {
        setthreadpriority(&record, c.asked);
        EXPECT_EQ(getthreadpriority(&record), c.kept) << c.asked;
    }
}

TEST_F(Threads, EventsResetAsTheirKindSays)
{
    LibEvent* automatic = createevent();
    LibEvent* manual = createmanualevent();
    EXPECT_EQ(pollevent(automatic), 0);
    setevent(automatic);
    setevent(manual);
    // A successful poll takes an automatic event's signal, so the second poll finds nothing; a
    // manual event stays set until resetevent.
    EXPECT_EQ(pollevent(automatic), 1);
    EXPECT_EQ(pollevent(automatic), 0);
    EXPECT_EQ(pollevent(manual), 1);
    EXPECT_EQ(pollevent(manual), 1);
    resetevent(manual);
    EXPECT_EQ(pollevent(manual), 0);
    // No timer runs: a tick is 10 ms, and nothing comes.
    EXPECT_EQ(waiteventticks(automatic, 1), 0);
    setevent(automatic);
    EXPECT_EQ(waiteventticks(automatic, 1), 1);
    closeevent(automatic);
    closeevent(manual);
}

TEST_F(Threads, WaitsWakeOnTheEventTheyWaitFor)
{
    LibEvent* events[3] = {createevent(), createevent(), createmanualevent()};
    std::atomic<LibEvent*> woken{nullptr};
    // The signal may come before the thread waits and still wakes it. The wait then takes it, as
    // events[1] is automatic, so the poll after the join finds it clear and the one-tick wait ends
    // with null.
    std::thread waiter([&] { woken.store(waitanyevent(3, events, ~0u)); });
    setevent(events[1]);
    waiter.join();
    EXPECT_EQ(woken.load(), events[1]);
    EXPECT_EQ(pollevent(events[1]), 0);
    EXPECT_EQ(waitanyevent(3, events, 1), nullptr);

    // A pulse releases a waiter that is there and leaves the event unsignalled.
    std::atomic<bool> released{false};
    std::thread pulsed([&] {
        waitevent(events[2]);
        released.store(true);
    });
    // A pulse that finds no waiter is lost, and the test cannot know when the thread has begun to
    // wait, so it pulses until the thread reports back.
    while (!released.load()) {
        pulseevent(events[2]);
        sleepthread(1);
    }
    pulsed.join();
    EXPECT_EQ(pollevent(events[2]), 0);
    for (LibEvent* e : events) closeevent(e);
}

TEST_F(Threads, LocksComeBackFromThePoolLastInFirstOut)
{
    deletecritical(nullptr);
    LibLock lock = createcritical();
    ASSERT_NE(lock, nullptr);
    entercritical(lock);
    entercritical(lock); // re-entrant on one thread
    std::atomic<bool> got{false};
    std::thread other([&] {
        entercritical(lock);
        got.store(true);
        leavecritical(lock);
    });
    // Time for the other thread to reach the lock. A late start weakens the check but cannot make
    // it fail.
    sleepthread(5);
    EXPECT_FALSE(got.load());
    // Two enters need two leaves: the lock is still held after the first.
    leavecritical(lock);
    leavecritical(lock);
    other.join();
    EXPECT_TRUE(got.load());
    deletecritical(lock);
    EXPECT_EQ(createcritical(), lock);
    deletecritical(lock);
}

TEST_F(Threads, ManyLocksGrowThePool)
{
    std::vector<LibLock> locks;
    for (int i = 0; i < 300; ++i) locks.push_back(createcritical());
    // Sorted, equal locks stand side by side for unique to find, and a null would come first.
    std::sort(locks.begin(), locks.end());
    EXPECT_EQ(std::unique(locks.begin(), locks.end()), locks.end());
    EXPECT_NE(locks.front(), nullptr);
    for (LibLock lock : locks) deletecritical(lock);
}

TEST_F(Threads, LastErrorIsPerThreadAndHasItsText)
{
    // The text uses the low 16 bits, here 2, padded to five places.
    setlasterror(0x10002);
    std::thread([] { EXPECT_EQ(getlasterror(), 0u); }).join();
    char text[40];
    EXPECT_EQ(lasterrortext(text, sizeof text), 2u);
    EXPECT_STREQ(text, "[    2] sorry, not implemented");
    // Six bytes hold five characters and the terminator, so the text is cut before the number's
    // digit.
    char small[6];
    lasterrortext(small, sizeof small);
    EXPECT_STREQ(small, "[    ");
    setlasterror(0);
}

} // namespace
