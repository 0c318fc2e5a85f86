# What scripts/demo builds, and nothing more: the uninstaller it runs, this
# driver, and the product stand-in that the driver installs as the product's
# program (found beside the driver when it runs, so no link names it).
add_custom_target(demo)
add_dependencies(demo uninstall ${name} run_product_standin)
