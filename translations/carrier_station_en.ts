<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommControl</name>
    <message>
        <location filename="../src/core/serial/comm_control.cpp" line="33"/>
        <source>%1 已经打开</source>
        <translation>%1 is already open</translation>
    </message>
    <message>
        <location filename="../src/core/serial/comm_control.cpp" line="48"/>
        <source>串口设置“%1”不可用：%2</source>
        <translation>The line settings &quot;%1&quot; cannot be used: %2</translation>
    </message>
    <message>
        <location filename="../src/core/serial/serial_line.cpp" line="87"/>
        <source>串口设置“%1”被 %2 拒绝：%3</source>
        <translation>%2 refused the line settings &quot;%1&quot;: %3</translation>
    </message>
    <message>
        <location filename="../src/core/serial/comm_control.cpp" line="163"/>
        <location filename="../src/core/serial/serial_line.cpp" line="155"/>
        <source>%1 已断开：%2</source>
        <translation>%1 went away: %2</translation>
    </message>
</context>
<context>
    <name>CountersPanel</name>
    <message>
        <location filename="../src/gui/station_window/counters_panel.cpp" line="11"/>
        <source>合格</source>
        <translation>Passed</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/counters_panel.cpp" line="12"/>
        <source>不合格</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/counters_panel.cpp" line="13"/>
        <source>合格率</source>
        <translation>Yield</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/counters_panel.cpp" line="14"/>
        <source>每小时</source>
        <translation>Units per hour</translation>
    </message>
</context>
<context>
    <name>LaneBanner</name>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="62"/>
        <source>扫描或输入地址后按回车</source>
        <translation>Scan or type the address, then Enter</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="77"/>
        <source>通道 %1：%2</source>
        <translation>Lane %1: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="78"/>
        <source>通道 %1：%2 (%3)</source>
        <translation>Lane %1: %2 (%3)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="92"/>
        <source>读回参数与文件一致</source>
        <translation>Read back equals the file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="81"/>
        <source>刚写入：%1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="82"/>
        <source>下一个：%1</source>
        <translation>Next: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="96"/>
        <source>%1
本模块硬件编号：%2</source>
        <translation>%1
Its hardware number: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="98"/>
        <source>%1
本模块软件版本：%2</source>
        <translation>%1
Its software version: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="129"/>
        <source>等待模块</source>
        <translation>WAITING</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="130"/>
        <source>正在写入</source>
        <translation>WORKING</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="131"/>
        <source>合格</source>
        <translation>PASS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="132"/>
        <source>不合格</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="133"/>
        <source>请扫描地址</source>
        <translation>SCAN ADDRESS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="134"/>
        <source>暂停</source>
        <translation>PAUSED</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="135"/>
        <source>已停止</source>
        <translation>STOPPED</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="155"/>
        <source>“%1”不是地址：地址应为 1 到 65535 的整数</source>
        <translation>&quot;%1&quot; is not an address: an address is a whole number from 1 to 65535</translation>
    </message>
</context>
<context>
    <name>PortDiagnosis</name>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="10"/>
        <source>无权打开 %1：当前用户 %2 没有使用该设备的权限。</source>
        <translation>%1: permission denied. User %2 may not use this device.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="11"/>
        <source>请联系管理员为该设备开放读写权限（例如添加一条 udev 规则）。</source>
        <translation> Ask an administrator for access to the device (a udev rule).</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="14"/>
        <source>设备属于用户组 %1，请用命令 sudo usermod -aG %1 %2 加入该组，然后注销并重新登录。</source>
        <translation> The device belongs to the group %1: join it with sudo usermod -aG %1 %2, then log out and log in again.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="17"/>
        <source>用户 %2 已加入设备所属的用户组 %1，只差重新登录：请注销并重新登录。</source>
        <translation> User %2 has joined the device&apos;s group %1 since this login began: log out and log in again.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="24"/>
        <source>设备属于用户组 %1，用户 %2 已在该组中，但设备的权限设置不允许读写。</source>
        <translation> The device belongs to the group %1 and user %2 is in it, but the device&apos;s permissions do not allow reading and writing.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="27"/>
        <source>设备属于用户 %1 和用户组 %2（权限 %3），不应为使用串口加入该组。</source>
        <translation> The device belongs to the user %1 and the group %2 (mode %3); nobody should join that group to use a serial port.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="30"/>
        <source>设备属于用户 %1 和用户组 %2（权限 %3），该组的成员也不能读写，加入该组无济于事。</source>
        <translation> The device belongs to the user %1 and the group %2 (mode %3): members of the group may not use it either, so joining the group would not help.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="38"/>
        <source>%1 正被其他程序占用，请先关闭该程序。</source>
        <translation>%1 is in use by another program. Close that program and try again.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="41"/>
        <source>%1 正被其他程序占用（无法查明是哪个程序：它没有留下可见的锁），请先关闭该程序。</source>
        <translation>%1 is in use by another program, which could not be found out (it left no lock that can be seen). Close that program and try again.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="42"/>
        <source>%1（进程 %2）</source>
        <translation>%1 (process %2)</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="43"/>
        <source>%1 正被其他程序 %2 占用，请先关闭该程序。</source>
        <translation>%1 is in use by another program, %2. Close that program and try again.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="49"/>
        <source>（系统提示：%1）</source>
        <translation> (the system says: %1)</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="60"/>
        <source>%1 没有对应的串口设备</source>
        <translation>%1: no serial device stands for this port</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="62"/>
        <source>%1 已不存在：设备可能已被拔出或已断开。</source>
        <translation>%1: no such device. It may have been unplugged or disconnected.</translation>
    </message>
    <message>
        <location filename="../src/core/serial/port_diagnosis_text.cpp" line="68"/>
        <source>%1 无法打开：%2</source>
        <translation>%1 cannot be opened: %2</translation>
    </message>
</context>
<context>
    <name>RecordStore</name>
    <message>
        <location filename="../src/core/records/record_columns.cpp" line="179"/>
        <source>记录 %1 已损坏：%2 为 %3，不在 0 到 %4 之间</source>
        <translation>Record %1 is damaged: %2 is %3, not between 0 and %4</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="227"/>
        <source>记录数据库的文件夹 %1 不存在</source>
        <translation>The records database&apos;s folder %1 does not exist</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="239"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="312"/>
        <source>%1 不是文件，不能用作记录数据库</source>
        <translation>%1 is not a file and cannot hold the records</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="244"/>
        <source>记录数据库 %1 是只读的：工位无法记录，请选择可写入的文件</source>
        <translation>The records database %1 is read-only: the station cannot record; choose a file that can be written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="250"/>
        <source>文件夹 %1 不可写入：记录数据库需要在其中写入文件，请选择可写入的位置</source>
        <translation>The folder %1 cannot be written: the records database needs to write files there; choose a place that can be written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="380"/>
        <source>缺少 Qt 的 SQLite 驱动（Debian 软件包 libqt6sql6-sqlite），无法打开记录数据库</source>
        <translation>Qt&apos;s SQLite driver (Debian package libqt6sql6-sqlite) is missing: the records database cannot be opened</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_client_system.cpp" line="11"/>
        <source>本程序缺少 PostgreSQL 驱动（sqldrivers\qsqlpsql.dll 或 libpq.dll）：请重新安装本程序，或把安装文件夹完整复制过来</source>
        <translation>This program lacks its PostgreSQL driver (sqldrivers\qsqlpsql.dll or libpq.dll): install it again, or copy the whole installation folder</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="128"/>
        <source>记录服务器拒绝了用户“%1”的密码（%2）：请检查 PGPASSWORD 或 %3 中对应的一行（主机:端口:数据库:用户:密码）</source>
        <translation>The records server refused the password of user &quot;%1&quot; (%2): check PGPASSWORD or the matching line of %3 (host:port:database:user:password)</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="131"/>
        <source>记录服务器要求用户“%1”的密码（%2），但没有设置：请写入 %3（主机:端口:数据库:用户:密码）或 PGPASSWORD</source>
        <translation>The records server asks for the password of user &quot;%1&quot; (%2), but none is set: put it in %3 (host:port:database:user:password) or PGPASSWORD</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="134"/>
        <source>记录服务器上没有数据库“%1”（%2）：请先创建它（scripts/setup-records-db.sh）</source>
        <translation>The records server has no database &quot;%1&quot; (%2): create it first (scripts/setup-records-db.sh)</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="137"/>
        <source>记录服务器上没有用户“%1”（%2）：请先创建它（scripts/setup-records-db.sh）</source>
        <translation>The records server has no user &quot;%1&quot; (%2): create it first (scripts/setup-records-db.sh)</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="142"/>
        <source>无法连接记录服务器 %1:%2（%3）：服务器是否在运行，是否接受本机的连接？详情：%4</source>
        <translation>Cannot connect to the records server %1:%2 (%3): is the server running, and does it accept connections from this computer? Details: %4</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="146"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="325"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="340"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="361"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="404"/>
        <source>无法打开记录数据库 %1：%2</source>
        <translation>Cannot open the records database %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="157"/>
        <source>记录数据库 %1 操作失败：%2</source>
        <translation>The records database %1 failed: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_client_system.cpp" line="12"/>
        <source>没有安装 Qt SQL 的 PostgreSQL 驱动（QPSQL）；Debian 上由软件包 libqt6sql6-psql 提供</source>
        <translation>Qt SQL&apos;s PostgreSQL driver (QPSQL) is not installed; on Debian the package libqt6sql6-psql provides it</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="286"/>
        <source>记录数据库 %1 的结构版本为 %2，比本程序认识的版本 %3 新：请使用创建它的较新程序（没有做任何更改）</source>
        <translation>The records database %1 has schema version %2, newer than version %3 this program knows: use the newer program that created it (nothing was changed)</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="294"/>
        <source>记录数据库 %1 的结构无法识别（版本 %2）：请选择另一个数据库</source>
        <translation>The schema of the records database %1 is not recognised (version %2): choose another database</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="346"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="573"/>
        <source>记录数据库 %1 的结构已损坏，缺少 %2：没有写入任何内容，请恢复备份或选择另一个数据库</source>
        <translation>The records database %1 is damaged, %2 is missing: nothing was written; restore a backup or choose another database</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_record_store.cpp" line="399"/>
        <source>记录数据库 %1 已不是开始时打开的那个（被删除后重新创建或被替换）：没有写入</source>
        <translation>The records database %1 is no longer the one opened at the start (dropped and made again, or replaced): nothing was written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="233"/>
        <source>本机的记录数据库文件夹 %1 不存在且无法创建：请安装软件包，或由管理员创建它并允许串口用户组写入（见 README），或用 --records 选择另一个文件</source>
        <translation>The station PC&apos;s records folder %1 does not exist and cannot be made: install the package, or have an administrator make it writable for the serial port group (see the README), or choose another file with --records</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="288"/>
        <source>无法创建记录数据库 %1：%2</source>
        <translation>Cannot make the records database %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="426"/>
        <source>%1 不是 SQLite 数据库文件，不能用作记录数据库</source>
        <translation>%1 is not an SQLite database and cannot hold the records</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="177"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="454"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="561"/>
        <source>无法准备记录数据库 %1：%2</source>
        <translation>Cannot prepare the records database %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="352"/>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="473"/>
        <source>%1 是其他程序的数据库（没有工位记录的结构信息），请另选一个文件</source>
        <translation>%1 is another program&apos;s database (it has no station schema); choose another file</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="185"/>
        <source>记录数据库 %1 已损坏：缺少结构版本号</source>
        <translation>The records database %1 is damaged: its schema version is missing</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="194"/>
        <source>记录数据库 %1 的结构版本为 %2，比本程序支持的版本 %3 新：请使用新版本的程序</source>
        <translation>The records database %1 has schema version %2, newer than version %3 this program knows: use a newer program</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="590"/>
        <source>记录数据库 %1 尚未打开</source>
        <translation>The records database %1 is not open</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="602"/>
        <source>记录数据库 %1 已被删除：没有写入</source>
        <translation>The records database %1 was deleted: nothing was written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="606"/>
        <source>记录数据库 %1 已被另一个文件替换：没有写入</source>
        <translation>The records database %1 was replaced by another file: nothing was written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="610"/>
        <source>记录数据库 %1 已被覆盖，不再是 SQLite 数据库：没有写入</source>
        <translation>The records database %1 was overwritten and is no longer an SQLite database: nothing was written</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="617"/>
        <source>记录数据库 %1 已被替换或损坏（结构信息已变）：没有写入</source>
        <translation>The records database %1 was replaced or damaged (its structure information changed): nothing was written</translation>
    </message>
    <message>
        <location filename="../src/core/records/journaled_record_store.cpp" line="74"/>
        <location filename="../src/core/records/sql_record_store.cpp" line="291"/>
        <source>没有输入本模块的地址</source>
        <translation>No address was typed for this module</translation>
    </message>
    <message>
        <location filename="../src/core/records/journaled_record_store.cpp" line="117"/>
        <source>输入的地址需要共享记录数据库确认未被使用，但现在无法访问它：%1</source>
        <translation>A typed address needs the shared records to confirm it is unused, and they cannot be reached now: %1</translation>
    </message>
    <message>
        <location filename="../src/core/records/sql_record_store.cpp" line="422"/>
        <location filename="../src/core/records/station_journal.cpp" line="406"/>
        <source>记录 %1 不存在或已经有另一个结果</source>
        <translation>Record %1 does not exist or already has another result</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_location.cpp" line="39"/>
        <source>“%1”不是 %2 形式的记录位置</source>
        <translation>&quot;%1&quot; is not a records location of the form %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_location.cpp" line="45"/>
        <source>记录位置 %1 含有密码：请把密码放在 PGPASSWORD 或 %2 的一行中，不要写在位置里</source>
        <translation>The records location %1 holds a password: put the password in PGPASSWORD or a line of %2, not in the location</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_location.cpp" line="56"/>
        <source>记录位置 %1 需要用户、主机和数据库：%2</source>
        <translation>The records location %1 needs a user, a host and a database: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/postgres_location.cpp" line="62"/>
        <source>记录位置 %1 含有未知的设置“%2”（只接受 sslmode）</source>
        <translation>The records location %1 holds an unknown setting &quot;%2&quot; (only sslmode is accepted)</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="304"/>
        <source>%1 是一个文件夹，不是记录数据库文件</source>
        <translation>%1 is a folder, not a records file</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="308"/>
        <source>记录数据库 %1 还不存在：还没有记录</source>
        <translation>The records %1 do not exist yet: nothing recorded</translation>
    </message>
    <message>
        <location filename="../src/core/records/record_store.cpp" line="56"/>
        <source>记录数据库 %1 是空的：其中没有记录（没有做任何更改）</source>
        <translation>The records %1 are empty: there are no records there (nothing was changed)</translation>
    </message>
    <message>
        <location filename="../src/core/records/sqlite_record_store.cpp" line="189"/>
        <source>记录数据库 %1 的结构版本“%2”无法识别：它已损坏或不是本程序的记录（没有做任何更改），请恢复备份或选择另一个数据库</source>
        <translation>The records %1 carry the structure version &quot;%2&quot;, which this program does not know: they are damaged or not this program&apos;s (nothing was changed). Restore a backup or choose other records</translation>
    </message>
    <message>
        <location filename="../src/core/records/record_store.cpp" line="61"/>
        <source>记录数据库 %1 的结构版本为 %2，是旧版本：查看时不会更改它，所以无法读取；请先用工位程序（以可写入它的用户）打开一次，它会被升级到版本 %3 并保留所有记录</source>
        <translation>The records %1 have structure version %2, an older one: looking never changes them, so they cannot be read as they are; open them once with a station (as a user who may write them): it brings them up to version %3 and keeps every record</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_journal.cpp" line="120"/>
        <source>无法打开工位日志 %1：%2</source>
        <translation>Cannot open the station journal %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_journal.cpp" line="125"/>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_journal.cpp" line="172"/>
        <source>结构版本 %1 不是本程序的 %2</source>
        <translation>its structure version %1 is not this program&apos;s %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_journal.cpp" line="174"/>
        <source>它属于工位“%1”，不是“%2”</source>
        <translation>it belongs to station &quot;%1&quot;, not &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>RecordsCharts</name>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="124"/>
        <source>模块数与合格率</source>
        <translation>Units and yield</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="125"/>
        <source>不合格原因</source>
        <translation>Failure reasons</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="126"/>
        <source>各工位与通道的模块数</source>
        <translation>Units per station and lane</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="146"/>
        <location filename="../src/gui/station_window/records_charts.cpp" line="196"/>
        <source>合格</source>
        <translation>Passed</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="147"/>
        <location filename="../src/gui/station_window/records_charts.cpp" line="197"/>
        <source>不合格</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="149"/>
        <source>合格率</source>
        <translation>Yield</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="168"/>
        <source>次数</source>
        <translation>Failures</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_charts.cpp" line="170"/>
        <source>累计占比</source>
        <translation>Cumulative share</translation>
    </message>
</context>
<context>
    <name>RecordsCsv</name>
    <message>
        <location filename="../src/core/records/records_csv.cpp" line="51"/>
        <source>无法写入 CSV 文件 %1：%2</source>
        <translation>Cannot write the CSV file %1: %2</translation>
    </message>
</context>
<context>
    <name>RecordsReader</name>
    <message>
        <location filename="../src/core/records/records_reader.cpp" line="188"/>
        <source>所选记录太杂（超过 %1 组），请缩小时间范围或加条件</source>
        <translation>The records chosen fall into more than %1 groups: choose a shorter time range or more conditions</translation>
    </message>
    <message>
        <location filename="../src/core/records/records_reader.cpp" line="59"/>
        <source>无法连接记录数据库 %1</source>
        <translation>Cannot reach the records %1</translation>
    </message>
    <message>
        <location filename="../src/core/records/records_reader.cpp" line="131"/>
        <location filename="../src/core/records/records_reader.cpp" line="143"/>
        <source>读取记录数据库 %1 失败：%2</source>
        <translation>Reading the records %1 failed: %2</translation>
    </message>
</context>
<context>
    <name>RecordsTableModel</name>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="20"/>
        <source>合格</source>
        <translation>PASS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="22"/>
        <source>不合格</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="26"/>
        <source>进行中</source>
        <translation>under way</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="54"/>
        <source>未配置</source>
        <translation>unconfigured</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="56"/>
        <source>地址 %1 类型 %2 长度 %3 线速 %4 串口 %5 频点 %6</source>
        <translation>address %1 type %2 length %3 line %4 serial %5 frequency %6</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="106"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="108"/>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="110"/>
        <source>通道</source>
        <translation>Lane</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="112"/>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="114"/>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="116"/>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="118"/>
        <source>读回参数</source>
        <translation>Read back</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="120"/>
        <source>硬件号</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="122"/>
        <source>软件版本</source>
        <translation>Software</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="124"/>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="126"/>
        <source>SHA-256</source>
        <translation>SHA-256</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_table_model.cpp" line="128"/>
        <source>用时 ms</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>RecordsView</name>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>最近 8 小时</source>
        <translation>Last 8 hours</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>最近 24 小时</source>
        <translation>Last 24 hours</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>最近 7 天</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>全部</source>
        <translation>Everything</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="114"/>
        <source>自选时间</source>
        <translation>Chosen times</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="122"/>
        <source>全部工位</source>
        <translation>All stations</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="125"/>
        <source>全部通道</source>
        <translation>All lanes</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="127"/>
        <source>全部结果</source>
        <translation>All results</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="127"/>
        <source>合格</source>
        <translation>PASS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="127"/>
        <source>不合格</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="127"/>
        <source>进行中</source>
        <translation>Under way</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="129"/>
        <location filename="../src/gui/station_window/records_view.cpp" line="157"/>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="132"/>
        <source>全部文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="138"/>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="157"/>
        <source>硬件号</source>
        <translation>Hardware number</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="157"/>
        <source>软件版本</source>
        <translation>Software version</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="160"/>
        <source>输入或扫描后按回车：这个模块的全部记录</source>
        <translation>Type or scan, then Enter: every record of this unit</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="161"/>
        <location filename="../src/gui/station_window/records_view.cpp" line="167"/>
        <source>查找模块</source>
        <translation>Find a unit</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="162"/>
        <source>返回筛选</source>
        <translation>Back to the selection</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="163"/>
        <source>班次报告…</source>
        <translation>Shift report…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="261"/>
        <source>正在读取记录…</source>
        <translation>Reading the records…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="285"/>
        <source>请输入 0 到 %1 之间的数字</source>
        <translation>Enter a number from 0 to %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="307"/>
        <source>记录无法读取：%1</source>
        <translation>The records cannot be read: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="310"/>
        <source>%1 %2：%3 条记录</source>
        <translation>%1 %2: %3 records</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="327"/>
        <source>模块 %1&#x3000;合格 %2&#x3000;不合格 %3&#x3000;合格率 %4&#x3000;每小时 %5</source>
        <translation>Units %1   passed %2   failed %3   yield %4   per hour %5</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="334"/>
        <source>&#x3000;（表中为最新的 %1 条）</source>
        <translation>   (the table holds the newest %1)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="343"/>
        <source>班次报告</source>
        <translation>Shift report</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="343"/>
        <source>PDF 或 HTML 文件</source>
        <translation>PDF or HTML files</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="354"/>
        <source>报告未能写入：%1</source>
        <translation>The report was not written: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/records_view.cpp" line="357"/>
        <source>班次报告已写入 %1</source>
        <translation>Shift report written to %1</translation>
    </message>
</context>
<context>
    <name>SetupPanel</name>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="56"/>
        <source>设置</source>
        <translation>Setup</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="60"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="166"/>
        <source>模块配置文件</source>
        <translation>Module file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="61"/>
        <source>地址</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="62"/>
        <source>串口</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="65"/>
        <source>不限；例如 18, 19</source>
        <translation>Any; e.g. 18, 19</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="66"/>
        <source>允许的硬件编号</source>
        <translation>Allowed hardware numbers</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="68"/>
        <source>不限；例如 10</source>
        <translation>Any; e.g. 10</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="69"/>
        <source>允许的软件版本</source>
        <translation>Allowed software versions</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="70"/>
        <source>记录位置</source>
        <translation>Records</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="77"/>
        <source>写入每个模块的参数文件（*.ini）</source>
        <translation>The parameters written into every module (*.ini)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="79"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="106"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="158"/>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="90"/>
        <source>起始地址加步长</source>
        <translation>Start address and step</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="91"/>
        <source>CSV 地址列表，依次使用</source>
        <translation>CSV list, taken in order</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="92"/>
        <source>每个模块扫描或输入地址</source>
        <translation>Scanned or typed per module</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="102"/>
        <source>起始</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="102"/>
        <source>步长</source>
        <translation>Step</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="105"/>
        <source>地址列表文件（*.csv）</source>
        <translation>Address list file (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="147"/>
        <source>其他端口，以空格分隔，例如 %1</source>
        <translation>Other ports, separated by blanks, e.g. %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="155"/>
        <source>默认：本机的记录数据库 %1；或文件路径；或 postgresql://用户@主机:端口/数据库</source>
        <translation>Default: this PC&apos;s records database %1; or a file path; or postgresql://user@host:port/dbname</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="157"/>
        <source>共享数据库的密码取自 PGPASSWORD 或 %1，这里不填写密码。</source>
        <translation>The shared database&apos;s password comes from PGPASSWORD or %1; it is never typed here.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="165"/>
        <source>选择模块配置文件</source>
        <translation>Choose the module file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="175"/>
        <source>选择地址列表</source>
        <translation>Choose the address list</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="176"/>
        <source>地址列表</source>
        <translation>Address list</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="183"/>
        <source>选择记录数据库</source>
        <translation>Choose the records database</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="184"/>
        <source>SQLite 数据库</source>
        <translation>SQLite database</translation>
    </message>
</context>
<context>
    <name>ShiftReport</name>
    <message>
        <location filename="../src/report/shift_report.cpp" line="131"/>
        <source>zh-CN</source>
        <comment>the report&apos;s language as HTML names it</comment>
        <translation>en</translation>
    </message>
    <message>
        <location filename="../src/report/report_charts.cpp" line="68"/>
        <source>所选范围内没有数据</source>
        <translation>Nothing in the range chosen</translation>
    </message>
    <message>
        <location filename="../src/report/report_charts.cpp" line="86"/>
        <source>（无原因）</source>
        <translation>(no reason)</translation>
    </message>
    <message>
        <location filename="../src/report/report_charts.cpp" line="99"/>
        <source>%1 通道 %2</source>
        <translation>%1 lane %2</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="53"/>
        <source>最早的记录</source>
        <translation>the first record</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="54"/>
        <source>现在</source>
        <translation>now</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="109"/>
        <source>工位 %1</source>
        <translation>station %1</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="111"/>
        <source>通道 %1</source>
        <translation>lane %1</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="113"/>
        <source>结果 %1</source>
        <translation>result %1</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="115"/>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="117"/>
        <source>文件 %1</source>
        <translation>file %1</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="132"/>
        <location filename="../src/report/shift_report.cpp" line="137"/>
        <location filename="../src/report/shift_report.cpp" line="273"/>
        <source>班次报告</source>
        <translation>Shift report</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="139"/>
        <source>时间范围</source>
        <translation>Time range</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="142"/>
        <source>筛选</source>
        <translation>Selection</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="143"/>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="144"/>
        <source>生成时间</source>
        <translation>Made</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="147"/>
        <source>数量</source>
        <translation>Counts</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <location filename="../src/report/shift_report.cpp" line="159"/>
        <location filename="../src/report/shift_report.cpp" line="180"/>
        <location filename="../src/report/shift_report.cpp" line="190"/>
        <source>模块</source>
        <translation>Units</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <location filename="../src/report/shift_report.cpp" line="159"/>
        <location filename="../src/report/shift_report.cpp" line="180"/>
        <source>合格</source>
        <translation>Passed</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <source>不合格</source>
        <translation>Failed</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <location filename="../src/report/shift_report.cpp" line="159"/>
        <location filename="../src/report/shift_report.cpp" line="180"/>
        <source>合格率</source>
        <translation>Yield</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <source>每小时模块数</source>
        <translation>Units per hour</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="148"/>
        <source>进行中</source>
        <translation>Under way</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="157"/>
        <source>每小时的模块数与合格率</source>
        <translation>Units and yield per hour</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="157"/>
        <source>每天的模块数与合格率</source>
        <translation>Units and yield per day</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="159"/>
        <source>小时</source>
        <translation>Hour</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="159"/>
        <source>日期</source>
        <translation>Day</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="168"/>
        <source>不合格原因</source>
        <translation>Failure reasons</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="170"/>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="170"/>
        <source>代码</source>
        <translation>Code</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="170"/>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="170"/>
        <source>占不合格</source>
        <translation>Share of failures</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="178"/>
        <source>工位与通道</source>
        <translation>Stations and lanes</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="180"/>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="180"/>
        <source>通道</source>
        <translation>Lane</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="189"/>
        <source>模块配置文件</source>
        <translation>Module files</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="190"/>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="190"/>
        <source>SHA-256（前 12 位）</source>
        <translation>SHA-256 (first 12 digits)</translation>
    </message>
    <message>
        <location filename="../src/report/shift_report.cpp" line="296"/>
        <source>报告文件 %1 须以 .pdf 或 .html 结尾</source>
        <translation>The report file %1 must end in .pdf or .html</translation>
    </message>
    <message>
        <location filename="../src/report/report_file.cpp" line="30"/>
        <source>无法写入报告 %1：%2</source>
        <translation>Cannot write the report %1: %2</translation>
    </message>
</context>
<context>
    <name>Station</name>
    <message>
        <location filename="../src/core/station/station.cpp" line="51"/>
        <source>（地址空间“%1”）</source>
        <translation> (address space &quot;%1&quot;)</translation>
    </message>
    <message>
        <location filename="../src/core/station/station.cpp" line="56"/>
        <source>记录数据库 %1 是新建的%2：其中没有任何用过的地址，本次运行将从第一个地址开始</source>
        <translation>The records database %1 is NEW%2: no address has been used in it, so this run starts at the first address</translation>
    </message>
    <message>
        <location filename="../src/core/station/station.cpp" line="58"/>
        <source>记录数据库 %1%2 中还没有用过任何地址：本次运行将从第一个地址开始</source>
        <translation>The records database %1%2 is EMPTY: no address has been used in it yet, so this run starts at the first address</translation>
    </message>
    <message>
        <location filename="../src/core/station/station.cpp" line="53"/>
        <source>记录数据库 %1%2 还不存在：本次运行将新建它，并从第一个地址开始</source>
        <translation>The records database %1%2 is NEW: it does not exist yet; this run would make it and start at the first address</translation>
    </message>
    <message>
        <location filename="../src/core/station/station.cpp" line="85"/>
        <source>工位已在运行</source>
        <translation>The station is already running</translation>
    </message>
    <message>
        <location filename="../src/core/station/station.cpp" line="114"/>
        <source>无法读取文件 %1</source>
        <translation>Cannot read the file %1</translation>
    </message>
</context>
<context>
    <name>StationBindings</name>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="17"/>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="18"/>
        <source>序列号 %1，位置 %2</source>
        <translation>serial number %1, position %2</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="59"/>
        <source>无法读取绑定文件 %1：%2</source>
        <translation>cannot read the bindings file %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="65"/>
        <source>绑定文件 %1 第 %2 行不是“[串口]”或“serial=”、“position=”</source>
        <translation>line %2 of the bindings file %1 is neither “[port]” nor “serial=”, “position=”</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="90"/>
        <source>应为适配器（%1），但该串口上没有设备</source>
        <translation>expected the adapter (%1), but there is no device on the port</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="92"/>
        <source>应为适配器（%1），但有两个设备占用同一个串口号</source>
        <translation>expected the adapter (%1), but two devices claim the same COM number</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="97"/>
        <source>适配器 %1 插到了别的位置：应在 %2，现在在 %3</source>
        <translation>adapter %1 is plugged in elsewhere: it belongs at %2, it is now at %3</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_bindings.cpp" line="99"/>
        <source>应为适配器（%1），实际是（%2）</source>
        <translation>expected the adapter (%1), found (%2)</translation>
    </message>
</context>
<context>
    <name>StationIdentity</name>
    <message>
        <location filename="../src/core/records/station_identity.cpp" line="33"/>
        <source>工位名“%1”正被另一个运行中的工位使用（记录 %2）：同一份记录上同时运行的两个工位不能同名，请给这个工位另起一个工位名</source>
        <translation>The station name &quot;%1&quot; is in use by another station running on the records %2: two stations running at once on the same records cannot share a name; give this station another name</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_identity.cpp" line="34"/>
        <source>工位名“%1”正被另一个运行中的工位使用（记录 %2，%3）：同一份记录上同时运行的两个工位不能同名，请给这个工位另起一个工位名</source>
        <translation>The station name &quot;%1&quot; is in use by another station running on the records %2 (%3): two stations running at once on the same records cannot share a name; give this station another name</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_identity.cpp" line="77"/>
        <source>无法创建工位名的锁文件 %1：请检查记录文件所在文件夹的写权限</source>
        <translation>The lock file of the station name %1 cannot be made: check that the records file&apos;s folder may be written</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_identity.cpp" line="141"/>
        <location filename="../src/core/records/station_identity.cpp" line="154"/>
        <source>无法连接记录服务器以登记工位名（%1）：%2</source>
        <translation>The records server could not be reached to hold the station name (%1): %2</translation>
    </message>
</context>
<context>
    <name>StationLane</name>
    <message>
        <location filename="../src/core/station/station_lane.cpp" line="53"/>
        <source>地址 %1 已于 %2 写入工位 %3 第 %4 通道的模块（记录 %5，%6）：请输入另一个地址</source>
        <translation>Address %1 went into a module on %2 (station %3, lane %4, record %5, %6): enter another address</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_lane.cpp" line="100"/>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_lane.cpp" line="52"/>
        <source>地址 %1 已经用过，请输入另一个地址</source>
        <translation>Address %1 has been used: type another one</translation>
    </message>
</context>
<context>
    <name>StationOptions</name>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="19"/>
        <source>模块配置文件</source>
        <translation>Module file</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="20"/>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="21"/>
        <source>起始地址</source>
        <translation>Start address</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="22"/>
        <source>地址步长</source>
        <translation>Address step</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="23"/>
        <source>地址列表</source>
        <translation>Address list</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="24"/>
        <source>逐个输入地址</source>
        <translation>Typed addresses</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="25"/>
        <source>允许的硬件编号</source>
        <translation>Allowed hardware numbers</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="26"/>
        <source>允许的软件版本</source>
        <translation>Allowed software versions</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="27"/>
        <source>记录位置</source>
        <translation>Records location</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="28"/>
        <source>地址空间</source>
        <translation>Address space</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="29"/>
        <source>工位名称</source>
        <translation>Station name</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="30"/>
        <source>轮询间隔</source>
        <translation>Poll interval</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="31"/>
        <source>应答等待时间</source>
        <translation>Response time</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="33"/>
        <source>每次租用的地址数</source>
        <translation>Addresses leased at a time</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="55"/>
        <source>请选择%1：写入每个模块的参数文件</source>
        <translation>%1: choose the file whose parameters are written into every unit</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="57"/>
        <source>请至少选择一个%1：每个串口一条工位线</source>
        <translation>%1: choose at least one, one lane for each port</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="58"/>
        <source>请选择%1</source>
        <translation>%1 is needed</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="60"/>
        <source>%1 应为 COM1、COM2、COM3、COM4 或设备路径，不是“%2”</source>
        <translation>%1 must be COM1, COM2, COM3, COM4 or a device path, not &quot;%2&quot;</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="62"/>
        <source>%1 “%2”选择了两次：每条工位线需要自己的串口</source>
        <translation>%1 &quot;%2&quot; is given twice: every lane needs a port of its own</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="64"/>
        <source>只能选择一种地址方式：%1/%2、%3 或 %4</source>
        <translation>choose one address policy: %1/%2, %3 or %4</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="68"/>
        <source>%1 必须是 %2 到 %3 之间的整数，不是“%4”</source>
        <translation>%1 must be a whole number from %2 to %3, not &quot;%4&quot;</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="71"/>
        <source>%1 不能使用：%2</source>
        <translation>%1 cannot be used: %2</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="73"/>
        <source>%1 应为 0 到 255 之间的数，以逗号分隔：%2</source>
        <translation>%1 must be numbers from 0 to 255 separated by commas: %2</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="75"/>
        <source>%1 中不能写密码：请把密码放在 PGPASSWORD 环境变量或 %2 文件中</source>
        <translation>%1 must not hold a password: put it in the PGPASSWORD environment variable or in %2</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="77"/>
        <source>%1 “%2”无效：最多 64 个字母、数字、“.”、“_”或“-”</source>
        <translation>%1 &quot;%2&quot; is not valid: up to 64 letters, digits, &apos;.&apos;, &apos;_&apos; or &apos;-&apos;</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="79"/>
        <source>%1 不能含有控制字符（换行、制表符、转义符等）</source>
        <translation>%1 must not hold control characters (line breaks, tabs, escapes and the like)</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_option_refusal.cpp" line="32"/>
        <source>适配器绑定文件</source>
        <translation>adapter bindings file</translation>
    </message>
</context>
<context>
    <name>StationReason</name>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="88"/>
        <source>本工位租用的地址已用完，且无法访问共享记录数据库：暂停，恢复后自动继续</source>
        <translation>The station&apos;s leased addresses are used up and the shared records cannot be reached: paused, it resumes by itself</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="99"/>
        <source>停止应答</source>
        <translation>No answer</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="101"/>
        <source>应答不完整</source>
        <translation>Incomplete reply</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="103"/>
        <source>仍未配置</source>
        <translation>Still unconfigured</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="105"/>
        <source>硬件号不符</source>
        <translation>Hardware refused</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="107"/>
        <source>软件版本不符</source>
        <translation>Software refused</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="109"/>
        <source>回显不符</source>
        <translation>Wrong echo</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="111"/>
        <source>没有回显</source>
        <translation>No echo</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="113"/>
        <source>回读不符</source>
        <translation>Read-back differs</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="115"/>
        <source>串口断开</source>
        <translation>Port lost</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="117"/>
        <source>地址用完</source>
        <translation>Addresses used up</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="119"/>
        <source>记录不可用</source>
        <translation>Records unavailable</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="121"/>
        <source>记录被替换</source>
        <translation>Records replaced</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="123"/>
        <source>意外中断</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="127"/>
        <source>租用地址用完</source>
        <translation>Lease used up</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="60"/>
        <source>模块中途停止应答：请检查模块是否插好</source>
        <translation>The module stopped answering: check that it is seated</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="62"/>
        <source>模块应答不完整</source>
        <translation>The module&apos;s reply did not come whole</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="64"/>
        <source>写入后回读，模块仍为未配置状态</source>
        <translation>Read back after the write, the module is still unconfigured</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="66"/>
        <source>硬件编号不在允许范围内，未写入</source>
        <translation>Hardware number not allowed: nothing written</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="68"/>
        <source>软件版本不在允许范围内，未写入</source>
        <translation>Software version not allowed: nothing written</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="70"/>
        <source>模块回显的内容与写入请求不一致</source>
        <translation>The module&apos;s echo differs from the write request</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="72"/>
        <source>写入请求发出后模块没有回显</source>
        <translation>The module did not echo the write request</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="74"/>
        <source>回读的参数与配置文件不一致</source>
        <translation>The parameters read back differ from the module file</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="76"/>
        <source>串口已断开：请检查串口适配器</source>
        <translation>The port is gone: check the serial adapter</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="78"/>
        <source>地址已用完，本工位停止</source>
        <translation>No address left: this lane stops</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="80"/>
        <source>无法访问记录数据库，暂停写入，恢复后自动继续</source>
        <translation>The records cannot be reached: writing paused, it resumes by itself</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="82"/>
        <source>记录数据库已被删除、替换或损坏，本通道暂停且不再写入：请检查记录后重新开始运行</source>
        <translation>The records database was deleted, replaced or damaged: the lane is paused and writes nothing more; check the records and start the run again</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="84"/>
        <source>工位在记录结果之前意外停止，结果未知</source>
        <translation>The station ended before the outcome was recorded: outcome unknown</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="86"/>
        <source>串口适配器不是本通道绑定的那个，本通道暂停且不写入：请插回绑定的适配器，或重新绑定</source>
        <translation>The serial adapter is not the one this lane is bound to; the lane is paused and writes nothing: plug the bound adapter back in, or bind again</translation>
    </message>
    <message>
        <location filename="../src/core/records/station_record.cpp" line="125"/>
        <source>适配器变了</source>
        <translation>Adapter changed</translation>
    </message>
</context>
<context>
    <name>StationSetup</name>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="81"/>
        <source>地址空间名“%1”无效：最多 64 个字母、数字、“.”、“_”或“-”</source>
        <translation>The address space name &quot;%1&quot; is not valid: up to 64 letters, digits, &quot;.&quot;, &quot;_&quot; or &quot;-&quot;</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="114"/>
        <source>地址列表 %1 不是普通文件</source>
        <translation>The address list %1 is not a regular file</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="119"/>
        <source>无法读取地址列表 %1：%2</source>
        <translation>Cannot read the address list %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="125"/>
        <source>地址列表 %1 太大（超过 %2 MB），不是地址列表</source>
        <translation>The address list %1 is too large (over %2 MB) to be an address list</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="133"/>
        <source>地址列表 %1：%2</source>
        <translation>Address list %1: %2</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="160"/>
        <source>第 %1 行：“%2”不是 1 到 65535 之间的地址</source>
        <translation>Line %1: &quot;%2&quot; is not an address from 1 to 65535</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="167"/>
        <source>第 %1 行：地址 %2 与第 %3 行重复</source>
        <translation>Line %1: address %2 repeats line %3</translation>
    </message>
    <message>
        <location filename="../src/core/records/address_policy.cpp" line="177"/>
        <source>没有任何地址</source>
        <translation>No address at all</translation>
    </message>
    <message>
        <location filename="../src/core/station/station_setup.cpp" line="38"/>
        <source>“%1”不是 0 到 255 之间的数</source>
        <translation>&quot;%1&quot; is not a number from 0 to 255</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="54"/>
        <source>载波模块生产工位</source>
        <translation>Carrier module production station</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="93"/>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="94"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="95"/>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="191"/>
        <source>无法开始：%1</source>
        <translation>Cannot start: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="152"/>
        <source>选好设置后按“开始”：每个串口一个通道。</source>
        <translation>Choose the setup, then press Start: one lane per port.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="97"/>
        <source>记录与报告</source>
        <translation>Records and report</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="96"/>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="118"/>
        <source>返回生产</source>
        <translation>Back to production</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="183"/>
        <source>%1。

若本工位的记录应在别处，请选择“否”并检查记录位置。确认使用这个记录数据库，从第一个地址开始吗？</source>
        <translation>%1.

If this station&apos;s records should be somewhere else, choose No and check the records location. Use this records database and start at the first address?</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="193"/>
        <source>未开始：%1</source>
        <translation>Not started: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="202"/>
        <source>运行中：%1 个通道</source>
        <translation>Running: %1 lane(s)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="211"/>
        <source>；新的记录数据库 %1，从第一个地址开始</source>
        <translation>; new records database %1, starting at the first address</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="213"/>
        <source>；记录数据库 %1 中已用 %2 个地址，不会再次分配</source>
        <translation>; %2 addresses used in records database %1, none is handed out again</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="215"/>
        <source>；地址列表中有 %1 个地址以前用过，已跳过</source>
        <translation>; %1 addresses of the list were used before and are passed over</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="263"/>
        <source>停止本次运行吗？各通道做完当前这一步后停止。</source>
        <translation>Stop this run? Each lane stops after its current step.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="266"/>
        <location filename="../src/gui/station_window/station_window.cpp" line="278"/>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="285"/>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="307"/>
        <source>模块配置文件：未选择</source>
        <translation>Module file: none chosen</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="309"/>
        <source>模块配置文件：%1（无法读取）</source>
        <translation>Module file: %1 (cannot be read)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="311"/>
        <source>模块配置文件：%1&#x3000;SHA-256 %2</source>
        <translation>Module file: %1   SHA-256 %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="322"/>
        <source>导出记录</source>
        <translation>Export records</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="322"/>
        <source>CSV 文件</source>
        <translation>CSV file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="332"/>
        <source>记录未能导出：%1</source>
        <translation>The records were not exported: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="335"/>
        <source>已导出 %1 条记录到 %2</source>
        <translation>%1 records exported to %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="341"/>
        <source>正在运行。停止并关闭窗口吗？</source>
        <translation>A run is on. Stop it and close the window?</translation>
    </message>
</context>
</TS>
