/*
 * Tests PermissionService against an in-memory privacy layer held in a static slot on the service.
 * The fixture installs a fresh MemoryPrivacyAccess before each test and clears the slot after it.
 * Each test then reads the service's answers and the addresses and requests that were recorded on
 * that layer.
 */
#include "Services/PermissionService.h"

#include <gtest/gtest.h>
#include "Platform/Session/MemoryPrivacyAccess.h"

using namespace tavirel;

namespace {

class PermissionServiceTest : public ::testing::Test {
protected:
    void SetUp() override { PermissionService::setPrivacyAccess(access); }
    // Clearing the static slot means a later test cannot reach this fixture's object after it is
    // destroyed.
    void TearDown() override { PermissionService::setPrivacyAccess(nullptr); }
    std::shared_ptr<MemoryPrivacyAccess> access = std::make_shared<MemoryPrivacyAccess>();
};

} // namespace

TEST_F(PermissionServiceTest, PanesOpenByTheirAddressesAndPrivacySettingsIsInputMonitoring)
{
    PermissionService::openPrivacySettings();
    PermissionService::openInputMonitoringSettings();
    PermissionService::openAccessibilitySettings();
    const QUrl inputMonitoring(PrivacyAccess::inputMonitoringAddress);
    const QUrl accessibility(PrivacyAccess::accessibilityAddress);
    ASSERT_TRUE(inputMonitoring.isValid());
    // Both the privacy pane and the input monitoring pane open the input monitoring address, so it
    // is recorded twice before the accessibility address.
    EXPECT_EQ(access->openedAddresses, (std::vector<QUrl> { inputMonitoring, inputMonitoring, accessibility }));
}

TEST_F(PermissionServiceTest, AnswersComeFromTheLayerAndRequestsPromptWithoutAReport)
{
    access->accessibilityTrusted = true;
    EXPECT_TRUE(PermissionService::isAccessibilityTrusted());
    EXPECT_FALSE(PermissionService::isInputMonitoringTrusted());
    access->inputMonitoringTrusted = true;
    EXPECT_TRUE(PermissionService::isInputMonitoringTrusted());

    PermissionService::requestAccessibilityPermission();
    PermissionService::requestInputMonitoringPermission();
    EXPECT_EQ(access->accessibilityRequests, std::vector<bool> { true });
    EXPECT_EQ(access->inputMonitoringRequests, 1);
    // A request only prompts through the layer; neither request opens a pane.
    EXPECT_TRUE(access->openedAddresses.empty());
}
