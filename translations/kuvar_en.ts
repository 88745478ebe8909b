<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ko">
<context>
    <name>kuvar::TfKUVAR</name>
    <message>
        <source>KUVAR 통합프로그램 Ver2.6</source>
        <translation>KUVAR Integrated Program Ver2.6</translation>
    </message>
    <message>
        <source>설정을 저장하지 못했습니다. 저장하지 않고 닫겠습니까?</source>
        <translation>The settings could not be saved. Close without saving?</translation>
    </message>
</context>
<context>
    <name>kuvar::TLeftColumn</name>
    <message>
        <source>Recive Value</source>
        <translation>Receive Value</translation>
    </message>
</context>
<context>
    <name>kuvar::modules::TGyPage</name>
    <message>
        <source>각도값</source>
        <translation>Angles</translation>
    </message>
    <message>
        <source>각속도값</source>
        <translation>Rates</translation>
    </message>
</context>
<context>
    <name>kuvar::protocol</name>
    <message>
        <source>센서 ID를 찾습니다. 센서가 1개만 연결되어 있습니까?</source>
        <translation>Searching for the sensor ID. Is only one sensor connected?</translation>
    </message>
    <message>
        <source>센서를 공장 출하 상태로 리셋하겠습니까?</source>
        <translation>Reset the sensor to its factory settings?</translation>
    </message>
    <message>
        <source>현재 Yaw각도를 0도로 하시겠습니까?</source>
        <translation>Make the present yaw angle 0 degrees?</translation>
    </message>
    <message>
        <source>센서 ID를 %1에서 %2로 변경하시겠습니까?</source>
        <translation>Change the sensor ID from %1 to %2?</translation>
    </message>
    <message>
        <source>센서 통신속도를 %1로 변경하시겠습니까?&#13;
변경 후 프로그램의 통신속도를 센서와 같게 하세요.</source>
        <translation>Change the sensor&apos;s baud rate to %1?&#13;
Afterwards, set the program&apos;s baud rate to the same.</translation>
    </message>
    <message>
        <source>센서 Full Scale를 %1로 변경하시겠습니까?</source>
        <translation>Change the sensor&apos;s full scale to %1?</translation>
    </message>
    <message>
        <source>센서 출력 간격을 %1로 변경하시겠습니까?</source>
        <translation>Change the sensor&apos;s output interval to %1?</translation>
    </message>
    <message>
        <source>센서 Mode를 %1로 변경하시겠습니까?</source>
        <translation>Change the sensor&apos;s mode to %1?</translation>
    </message>
    <message>
        <source>KUVAR-AC 제품이 아닙니다.</source>
        <translation>This is not a KUVAR-AC product.</translation>
    </message>
    <message>
        <source>KUVAR-GY 제품이 아닙니다.</source>
        <translation>This is not a KUVAR-GY product.</translation>
    </message>
    <message>
        <source>%1 포트에서 %2 bps로 응답한 모듈이 없습니다. 케이블, 포트, 통신속도를 확인하세요.</source>
        <translation>No module answered on %1 at %2: check the cable, the port and the baud rate.</translation>
    </message>
</context>
<context>
    <name>kuvar::TReplayBar</name>
    <message>
        <source>기록 재생</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>재생 위치</source>
        <translation>Replay position</translation>
    </message>
    <message>
        <source>일시정지</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>최대 속도</source>
        <translation>As fast as possible</translation>
    </message>
    <message>
        <source>속도</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>이동할 위치 (초)</source>
        <translation>Position to go to (s)</translation>
    </message>
    <message>
        <source>이동</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>재생 종료</source>
        <translation>End replay</translation>
    </message>
</context>
<context>
    <name>kuvar::TReplayControl</name>
    <message>
        <source>기록 파일 열기</source>
        <translation>Open recording</translation>
    </message>
    <message>
        <source>기록 파일 (*.csv);;모든 파일 (*)</source>
        <translation>Recordings (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>기록 파일 열기…</source>
        <translation>Open recording…</translation>
    </message>
    <message>
        <source>포트가 열려 있는 동안에는 기록을 재생할 수 없습니다. 포트를 닫으세요.</source>
        <translation>A recording cannot be replayed while a port is open. Close the port.</translation>
    </message>
    <message>
        <source>기록 파일을 읽는 중…</source>
        <translation>Reading the recording…</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>이동 중</source>
        <translation>jumping</translation>
    </message>
    <message>
        <source>끝</source>
        <translation>at the end</translation>
    </message>
    <message>
        <source>일시정지됨</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>프레임 %1개</source>
        <translation>%1 frames</translation>
    </message>
    <message>
        <source>재생</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>일시정지</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>기록 재생을 끝내고 포트를 열겠습니까?</source>
        <translation>End the replay and open the port?</translation>
    </message>
</context>
</TS>
