# Run at install time: writes the systemd unit, the config file and the
# logrotate file with the paths of this installation. With the prefix /usr
# the files for /etc go there, else to <prefix>/etc; DESTDIR (packaging) is
# honoured.
# The package's config file names the unit's state directory as the data
# folder, so the operator's commands find the service's board without
# --data, and serves the metrics on loopback; another prefix's leaves
# those lines as comments (its unit still keeps the board in /var/lib/vorel, its commands may work elsewhere).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(sysconf /etc)
  set(VOREL_DATA_SETTING "data = \"/var/lib/vorel\"")
  set(VOREL_METRICS_SETTING "metrics-address = \"127.0.0.1:9464\"")
else()
  set(sysconf ${CMAKE_INSTALL_PREFIX}/etc)
  set(VOREL_DATA_SETTING "# data = \"/var/lib/vorel\"")
  set(VOREL_METRICS_SETTING "# metrics-address = \"127.0.0.1:9464\"")
endif()
set(VOREL_BINDIR ${CMAKE_INSTALL_PREFIX}/bin)
set(VOREL_CONFIG ${sysconf}/vorel/vorel.conf)
set(VOREL_SITE ${CMAKE_INSTALL_PREFIX}/share/vorel/site)
set(VOREL_MODULE ${CMAKE_INSTALL_PREFIX}/lib/vorel/libvorel_book.so)

foreach(pair "vorel.service.in|${CMAKE_INSTALL_PREFIX}/lib/systemd/system/vorel.service"
             "vorel.conf.in|${VOREL_CONFIG}"
             "vorel.logrotate|${sysconf}/logrotate.d/vorel")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 template)
  list(GET pair 1 target)
  message(STATUS "Installing: $ENV{DESTDIR}${target}")
  configure_file(${VOREL_PACKAGING_DIR}/${template} $ENV{DESTDIR}${target} @ONLY)
  file(CHMOD $ENV{DESTDIR}${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
