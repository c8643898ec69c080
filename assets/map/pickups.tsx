<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="pickups" tilewidth="60" tileheight="60" tilecount="7" columns="7">
 <tileoffset x="-30" y="10"/>
 <image source="pickups.png" width="420" height="60"/>
 <tile id="0">
  <properties>
   <property name="class" type="int" value="0"/>
   <property name="imgname" value="harmful mine"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="class" type="int" value="1"/>
   <property name="imgname" value="double coins"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="class" type="int" value="2"/>
   <property name="imgname" value="frozen"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="class" type="int" value="3"/>
   <property name="imgname" value="sprint"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="class" type="int" value="4"/>
   <property name="imgname" value="peach"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="class" type="int" value="5"/>
   <property name="imgname" value="cherries"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="class" type="int" value="6"/>
   <property name="imgname" value="grapes"/>
   <property name="type" value="0"/>
  </properties>
 </tile>
</tileset>
