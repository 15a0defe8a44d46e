#include "Platform/Touchpad/LibevdevEventSource.h"

#include "Platform/Log/Log.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>

using namespace tavirel;

namespace {

// A stand-in event node (this machine has no uinput): an ordinary file whose descriptors answer the
// slot axis with a chosen maximum and refuse every other request, counted, as a node that libevdev
// could not use would.
struct FakeEventNode {
    std::atomic<ino_t> inode { 0 };
    std::atomic<int> slotMaximum { 0 };
    std::atomic<int> otherRequests { 0 };
};
FakeEventNode fakeEventNode;

bool isFakeEventNode(int fd)
{
    struct stat status { };
    const ino_t inode = fakeEventNode.inode.load();
    return inode != 0 && fstat(fd, &status) == 0 && status.st_ino == inode;
}

} // namespace

// Every ioctl of this test program passes through here; only the fake node's are answered here.
extern "C" int ioctl(int fd, unsigned long request, ...) __THROW
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (isFakeEventNode(fd)) {
        if (request == EVIOCGABS(ABS_MT_SLOT)) {
            auto* info = static_cast<input_absinfo*>(argument);
            *info = input_absinfo { };
            info->maximum = fakeEventNode.slotMaximum.load();
            return 0;
        }
        ++fakeEventNode.otherRequests;
        errno = ENOTTY;
        return -1;
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    static const auto real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, argument);
}

namespace {

class LibevdevEventSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(node.open());
        struct stat status { };
        ASSERT_EQ(stat(node.fileName().toLocal8Bit().constData(), &status), 0);
        fakeEventNode.inode = status.st_ino;
    }
    void TearDown() override { fakeEventNode.inode = 0; }

    QTemporaryFile node;
};

} // namespace

// A device declaring an absurd number of slots crashed (2^20) or exhausted memory (2^31 - 1) inside
// libevdev: it is refused, with a log line, before libevdev asks it anything.
TEST_F(LibevdevEventSourceTest, AnAbsurdSlotCountIsRefusedBeforeLibevdevSeesTheDevice)
{
    const struct {
        int maximum;
        bool refused;
    } cases[] = { { (1 << 20) - 1, true }, { INT_MAX, true }, { 64, true }, { -5, true }, { 63, false }, { 4, false } };
    for (const auto& c : cases) {
        fakeEventNode.slotMaximum = c.maximum;
        fakeEventNode.otherRequests = 0;
        Log::Capture log;
        EXPECT_EQ(LibevdevEventSource::open(node.fileName().toLocal8Bit().constData()), nullptr) << c.maximum;
        if (c.refused) {
            EXPECT_EQ(fakeEventNode.otherRequests.load(), 0) << c.maximum << ": libevdev never saw it";
            ASSERT_EQ(log.lines().size(), 1) << c.maximum;
            EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("com.kestrune.tavirel.Touchpad: Touchpad %1 is not read: it "
                                                                 "declares ")
                                                      .arg(node.fileName())))
                << log.lines()[0].toStdString();
            if (c.maximum >= 0) {
                EXPECT_TRUE(log.lines()[0].endsWith(QStringLiteral("declares %1 multitouch slots, and a touchpad has at "
                                                                   "most 64.").arg(qint64(c.maximum) + 1)))
                    << log.lines()[0].toStdString();
            }
        } else {
            EXPECT_GT(fakeEventNode.otherRequests.load(), 0) << c.maximum << ": a believable count goes on to libevdev";
        }
    }
    EXPECT_EQ(LibevdevEventSource::slotCountRefusal(0, -5), QString("it declares multitouch slots from 0 to -5"));
}

namespace {

void complainAsLibevdevDoes(LibevdevEventSource::Complaints& complaints, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    complaints.say(format, args);
    va_end(args);
}

} // namespace

// A faulty pad makes libevdev complain about every frame: a few complaints are logged, then one line
// says the rest is not shown.
TEST(LibevdevComplaints, AFewAreLoggedThenOneLineSaysTheRestIsNotShown)
{
    LibevdevEventSource::Complaints complaints;
    complaints.path = QStringLiteral("/dev/input/event7");
    Log::Capture log;
    for (int frame = 0; frame < 1000; ++frame)
        complainAsLibevdevDoes(complaints, "Device \"%s\" received an invalid slot index %d.\n", "pad", frame);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), LibevdevEventSource::complaintsShown + 1);
    EXPECT_EQ(lines[0], "com.kestrune.tavirel.Touchpad: /dev/input/event7: Device \"pad\" received an invalid slot index 0.");
    EXPECT_EQ(lines.back(), "com.kestrune.tavirel.Touchpad: /dev/input/event7: more complaints about its events are not shown");
}
