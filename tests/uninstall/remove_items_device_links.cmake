# Run with -P before remove_items_test: gives the test prefix the device links
# "lpt6" (to a folder) and "lpt7" (to a file), as Wine gives it "com1" at
# every start. Their targets lie on C:, outside every test's own folder, so
# that a removal that follows them shows it without reaching the host.
set(target_dir "${PREFIX}/drive_c/hm-tests/device-link-target")
file(MAKE_DIRECTORY "${target_dir}/folder")
file(WRITE "${target_dir}/file.txt" "reached through the lpt7 device link\n")
file(CREATE_LINK "../drive_c/hm-tests/device-link-target/folder" "${PREFIX}/dosdevices/lpt6" SYMBOLIC)
file(CREATE_LINK "../drive_c/hm-tests/device-link-target/file.txt" "${PREFIX}/dosdevices/lpt7" SYMBOLIC)
