<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <location filename="../src/gui/station_window/lane_banner.cpp" line="57"/>
        <source>扫描或输入地址后按回车</source>
        <translation>Scan or type the address, then Enter</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="72"/>
        <source>通道 %1：%2</source>
        <translation>Lane %1: %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="73"/>
        <source>通道 %1：%2 (%3)</source>
        <translation>Lane %1: %2 (%3)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="76"/>
        <source>读回参数与文件一致</source>
        <translation>Read back equals the file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="78"/>
        <source>刚写入：%1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="79"/>
        <source>下一个：%1</source>
        <translation>Next: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="111"/>
        <source>等待模块</source>
        <translation>WAITING</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="112"/>
        <source>正在写入</source>
        <translation>WORKING</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="113"/>
        <source>合格</source>
        <translation>PASS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="114"/>
        <source>不合格</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="115"/>
        <source>请扫描地址</source>
        <translation>SCAN ADDRESS</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="116"/>
        <source>暂停</source>
        <translation>PAUSED</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="117"/>
        <source>已停止</source>
        <translation>STOPPED</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/lane_banner.cpp" line="137"/>
        <source>“%1”不是地址：地址应为 1 到 65535 的整数</source>
        <translation>&quot;%1&quot; is not an address: an address is a whole number from 1 to 65535</translation>
    </message>
</context>
<context>
    <name>SetupPanel</name>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="49"/>
        <source>设置</source>
        <translation>Setup</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="53"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="145"/>
        <source>模块配置文件</source>
        <translation>Module file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="54"/>
        <source>地址</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="55"/>
        <source>串口</source>
        <translation>Ports</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="58"/>
        <source>不限；例如 18, 19</source>
        <translation>Any; e.g. 18, 19</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="59"/>
        <source>允许的硬件编号</source>
        <translation>Allowed hardware numbers</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="61"/>
        <source>不限；例如 10</source>
        <translation>Any; e.g. 10</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="62"/>
        <source>允许的软件版本</source>
        <translation>Allowed software versions</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="63"/>
        <source>记录位置</source>
        <translation>Records</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="70"/>
        <source>写入每个模块的参数文件（*.ini）</source>
        <translation>The parameters written into every module (*.ini)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="72"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="101"/>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="137"/>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="83"/>
        <source>起始地址加步长</source>
        <translation>Start address and step</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="84"/>
        <source>CSV 地址列表，依次使用</source>
        <translation>CSV list, taken in order</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="85"/>
        <source>每个模块扫描或输入地址</source>
        <translation>Scanned or typed per module</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="97"/>
        <source>起始</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="97"/>
        <source>步长</source>
        <translation>Step</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="100"/>
        <source>地址列表文件（*.csv）</source>
        <translation>Address list file (*.csv)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="127"/>
        <source>其他设备路径，以空格分隔，例如 /dev/ttyUSB0</source>
        <translation>Other device paths, separated by blanks, e.g. /dev/ttyUSB0</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="135"/>
        <source>默认：用户数据文件夹中的 SQLite 数据库；或文件路径；或 postgresql://用户@主机:端口/数据库</source>
        <translation>Default: the SQLite database in your data folder; or a file path; or postgresql://user@host:port/dbname</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="136"/>
        <source>共享数据库的密码取自 PGPASSWORD 或 ~/.pgpass，这里不填写密码。</source>
        <translation>The shared database&apos;s password comes from PGPASSWORD or ~/.pgpass; it is never typed here.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="144"/>
        <source>选择模块配置文件</source>
        <translation>Choose the module file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="154"/>
        <source>选择地址列表</source>
        <translation>Choose the address list</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="155"/>
        <source>地址列表</source>
        <translation>Address list</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="162"/>
        <source>选择记录数据库</source>
        <translation>Choose the records database</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="163"/>
        <source>SQLite 数据库</source>
        <translation>SQLite database</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="214"/>
        <source>请选择模块配置文件。</source>
        <translation>Choose the module file.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="221"/>
        <source>允许的硬件编号应为 0 到 255 的数，以逗号分隔：“%1”</source>
        <translation>Allowed hardware numbers are numbers from 0 to 255 separated by commas: &quot;%1&quot;</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="226"/>
        <source>允许的软件版本应为 0 到 255 的数，以逗号分隔：“%1”</source>
        <translation>Allowed software versions are numbers from 0 to 255 separated by commas: &quot;%1&quot;</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="249"/>
        <source>请选择地址列表文件。</source>
        <translation>Choose the address list file.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="270"/>
        <source>请至少选择一个串口。</source>
        <translation>Choose at least one port.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/setup_panel.cpp" line="286"/>
        <source>记录位置中不能写密码：请把密码放在 PGPASSWORD 环境变量或 ~/.pgpass 文件中。</source>
        <translation>The records location must not hold a password: put it in the PGPASSWORD environment variable or in ~/.pgpass.</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="59"/>
        <source>载波模块生产工位</source>
        <translation>Carrier module production station</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="87"/>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="88"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="89"/>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="142"/>
        <source>无法开始：%1</source>
        <translation>Cannot start: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="114"/>
        <source>选好设置后按“开始”：每个串口一个通道。</source>
        <translation>Choose the setup, then press Start: one lane per port.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="151"/>
        <source>运行中：%1 个通道</source>
        <translation>Running: %1 lane(s)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="197"/>
        <source>停止本次运行吗？各通道做完当前这一步后停止。</source>
        <translation>Stop this run? Each lane stops after its current step.</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="200"/>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="207"/>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="227"/>
        <source>模块配置文件：未选择</source>
        <translation>Module file: none chosen</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="229"/>
        <source>模块配置文件：%1（无法读取）</source>
        <translation>Module file: %1 (cannot be read)</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="231"/>
        <source>模块配置文件：%1&#x3000;SHA-256 %2</source>
        <translation>Module file: %1   SHA-256 %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="242"/>
        <source>导出记录</source>
        <translation>Export records</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="242"/>
        <source>CSV 文件</source>
        <translation>CSV file</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="252"/>
        <source>记录未能导出：%1</source>
        <translation>The records were not exported: %1</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="255"/>
        <source>已导出 %1 条记录到 %2</source>
        <translation>%1 records exported to %2</translation>
    </message>
    <message>
        <location filename="../src/gui/station_window/station_window.cpp" line="261"/>
        <source>正在运行。停止并关闭窗口吗？</source>
        <translation>A run is on. Stop it and close the window?</translation>
    </message>
</context>
</TS>
