<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="obstacles" tilewidth="90" tileheight="90" tilecount="6" columns="6">
 <tileoffset x="0" y="-20"/>
 <image source="obstacles.png" width="540" height="90"/>
 <tile id="0">
  <properties>
   <property name="class" type="int" value="0"/>
   <property name="imgname" value="spiked rock"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="class" type="int" value="1"/>
   <property name="imgname" value="mossy spiked rock"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="class" type="int" value="2"/>
   <property name="imgname" value="spiked log"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="class" type="int" value="3"/>
   <property name="imgname" value="spiked iron bar"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="class" type="int" value="4"/>
   <property name="imgname" value="spiked pillar"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="class" type="int" value="5"/>
   <property name="imgname" value="red barricade"/>
   <property name="type" value="1"/>
  </properties>
 </tile>
</tileset>
